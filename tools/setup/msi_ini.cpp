/*
 * The MSI's comZendro.INI steps (msi_ini.h). The copies go into
 * comZendro.INI.vorher.neu and that folder is renamed to
 * comZendro.INI.vorher only when it is complete: the rollback trusts
 * nothing but a complete one. A copy missing from it means the file was
 * not there before. The lines go to stdout and to the setup's log,
 * %ProgramData%\Karvi-Treiber\setup.log, since Windows Installer keeps no
 * output of a program it runs.
 */
#include "msi_ini.h"

#include <cstdio>

#include <windows.h>

#include "ini_file.h"
#include "setting_rules.h"

namespace {

const int exit_ini_not_written = 6;
const int sample_resource = 1;
const char* const kept_names[] = {"comZendro.INI", "comZendro.INI.bak"};

void say(const std::string& line)
{
    std::fputs((line + "\r\n").c_str(), stdout);
    char data[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("ProgramData", data, sizeof data);
    if (n == 0 || n >= sizeof data)
        return;
    const std::string folder = std::string(data) + "\\Karvi-Treiber";
    CreateDirectoryA(folder.c_str(), nullptr);
    HANDLE log = CreateFileA((folder + "\\setup.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        return;
    const std::string text = "MSI: " + line + "\r\n";
    DWORD written = 0;
    WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(log);
}

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string folder_of(const std::string& ini)
{
    const size_t at = ini.rfind('\\');
    return at == std::string::npos ? "." : ini.substr(0, at);
}

std::string kept_folder(const std::string& ini)
{
    return ini + ".vorher";
}

void remove_folder(const std::string& folder)
{
    for (const char* name : kept_names)
        DeleteFileA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

bool keep_aside(const std::string& ini)
{
    const std::string folder = folder_of(ini), kept = kept_folder(ini), fresh = kept + ".neu";
    // left by an installation that was cut off: what is on disk now is all
    // there is to go back to
    remove_folder(kept);
    remove_folder(fresh);
    if (!CreateDirectoryA(fresh.c_str(), nullptr))
        return false;
    for (const char* name : kept_names) {
        const std::string from = folder + "\\" + name;
        if (exists(from) && !CopyFileA(from.c_str(), (fresh + "\\" + name).c_str(), FALSE)) {
            remove_folder(fresh);
            return false;
        }
    }
    return MoveFileA(fresh.c_str(), kept.c_str()) != 0;
}

bool write_sample(const std::string& ini)
{
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(sample_resource), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    const DWORD size = SizeofResource(nullptr, found);
    HANDLE file = CreateFileA(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes, size, &written, nullptr) && written == size && FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok)
        DeleteFileA(ini.c_str());
    return ok;
}

}

int msi_write_ini(const std::string& ini, std::string port, const std::string& slave)
{
    if (!keep_aside(ini)) {
        say("Nicht geschrieben: " + ini + " ließ sich nicht zur Sicherheit beiseitelegen.");
        return exit_ini_not_written;
    }
    const bool existed = exists(ini), backup_existed = exists(ini + ".bak");
    if (!existed) {
        if (!write_sample(ini)) {
            say(ini + " ließ sich nicht anlegen.");
            return exit_ini_not_written;
        }
        say(ini + " angelegt (das Muster: COM1, Slave=1).");
    } else if (port.empty() && slave.empty()) {
        say(ini + " ist schon da und bleibt, wie sie ist.");
    }
    if (port.empty() && slave.empty())
        return 0;
    const setting_fault fault = check_settings(port, slave);
    if (fault != settings_fine) {
        say(fault == port_unusable ? "Nicht geschrieben: PORT=" + port + " ist kein COM-Anschluss, den der Treiber so öffnet."
                                   : "Nicht geschrieben: SLAVE=" + slave + ", es gibt nur 1 und 2.");
        return exit_ini_not_written;
    }
    const ini_write_result result = write_ini_settings(ini, port, slave);
    std::string text = ini_write_text(ini, result);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    say(text);
    if (!result.written)
        return exit_ini_not_written;
    // a .bak of the sample would be no school's settings
    if (!existed && !backup_existed)
        DeleteFileA((ini + ".bak").c_str());
    return 0;
}

int msi_restore_ini(const std::string& ini)
{
    const std::string folder = folder_of(ini), kept = kept_folder(ini);
    if (!exists(kept))
        return 0;
    int rc = 0;
    for (const char* name : kept_names) {
        const std::string copy = kept + "\\" + name, target = folder + "\\" + name;
        if (exists(copy) ? !CopyFileA(copy.c_str(), target.c_str(), FALSE)
                         : exists(target) && !DeleteFileA(target.c_str()))
            rc = exit_ini_not_written;
    }
    if (rc == 0)
        remove_folder(kept);
    say(rc == 0 ? ini + " und comZendro.INI.bak sind wieder, wie sie vor der Installation waren."
                : ini + " ließ sich nicht zurückholen; die alten Dateien liegen in " + kept + ".");
    return rc;
}

int msi_drop_kept_ini(const std::string& ini)
{
    remove_folder(kept_folder(ini));
    return 0;
}
