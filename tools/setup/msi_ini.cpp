/*
 * The MSI's comZendro.INI steps (msi_ini.h) in the helper. The lines go
 * to stdout and to the setup's log (setup_log.h).
 */
#include "msi_ini.h"

#include <cstdio>

#include <windows.h>

#include "ini_file.h"
#include "ini_kept_aside.h"
#include "setup_log.h"
#include "setting_rules.h"

namespace {

const int exit_ini_not_written = 6;
const int sample_resource = 1;

// The CR LF is added on stdout only when the text lacks a final newline; the log call gets the
// text exactly as passed.
void say(const std::string& lines)
{
    std::fputs(lines.c_str(), stdout);
    if (!lines.empty() && lines.back() != '\n')
        std::fputs("\r\n", stdout);
    append_to_setup_log(lines);
}

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Returns true only once the whole resource is written and flushed; after a failed or short write
// the partial file is deleted, so a later run does not take it for an existing INI.
bool write_sample(const std::string& ini)
{
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(sample_resource), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    const DWORD size = SizeofResource(nullptr, found);
    // CREATE_NEW fails if the file already exists, so an INI that appeared since the caller's
    // check is neither overwritten nor deleted below.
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
    // Must come before any write, since the copies have to hold the state before this run; on
    // failure the INI is left untouched.
    if (!keep_ini_aside(ini)) {
        say("Nicht geschrieben: " + ini + " ließ sich nicht zur Sicherheit beiseitelegen.");
        return exit_ini_not_written;
    }
    // Both are read before the sample and the settings are written, because those steps can create
    // these very files.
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
    // check_settings upper-cases port in place, so "com4" is checked and written as COM4; hence
    // port is taken by value.
    const setting_fault fault = check_settings(port, slave);
    if (fault != settings_fine) {
        say(fault == port_unusable ? "Nicht geschrieben: PORT=" + port + " ist kein COM-Anschluss, den der Treiber so öffnet."
                                   : "Nicht geschrieben: SLAVE=" + slave + ", es gibt nur 1 und 2.");
        return exit_ini_not_written;
    }
    ini_write_result result = write_ini_settings(ini, port, slave);
    // a .bak of the sample would be no school's settings
    if (result.written && !existed && !backup_existed && DeleteFileA((ini + ".bak").c_str())) {
        // The result must no longer name the deleted .bak, as the message below is built from it.
        result.backup.clear();
        result.backup_made = false;
    }
    say(ini_write_text(ini, result));
    return result.written ? 0 : exit_ini_not_written;
}

// Reports 0 whatever drop_kept_ini does.
int msi_drop_kept_ini(const std::string& ini)
{
    drop_kept_ini(ini);
    return 0;
}
