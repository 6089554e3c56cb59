/*
 * Reading, saving and writing comZendro.INI with plain file calls: the
 * profile writer would reorder nothing, but it cannot keep a comment that
 * stands behind a value, writes no backup, and truncates the file before
 * it writes it. Each step keeps the error of its own call, so a message
 * never shows one left over from an earlier call.
 */
#include "ini_file.h"

#include <windows.h>

#include "config_lookup.h"
#include "driver_ini.h"
#include "file_bytes.h"
#include "ini_rewrite.h"
#include "ini_text.h"
#include "integer_syntax.h"
#include "port_check.h"

namespace {

struct failure {
    std::string step;
    DWORD error = 0;
};

bool read_whole(const std::string& path, std::string& content, failure& f)
{
    unsigned long error = 0;
    if (read_file_bytes(path, content, &error))
        return true;
    f = {"Die alte Datei ließ sich nicht lesen.", error};
    return false;
}

/* a new file left by a write that was cut off is ours, also when
   something made it read-only (which DeleteFileA refuses, and then every
   later CREATE_NEW would fail with ERROR_FILE_EXISTS) */
void clear_left_over(const std::string& temp)
{
    const DWORD attributes = GetFileAttributesA(temp.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(temp.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    DeleteFileA(temp.c_str());
}

/* bytes into target through a new file beside it that then takes the
   target's place in one step; replace: an existing target gives way. On
   failure the target is as it was and the new file is gone. */
bool write_atomically(const std::string& target, const std::string& bytes, bool replace, failure& f)
{
    const std::string temp = target + ".neu";
    clear_left_over(temp);
    HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        f = {"Die neue Datei " + temp + " ließ sich nicht anlegen.", GetLastError()};
        return false;
    }
    DWORD written = 0;
    bool ok = true;
    if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        f = {"Die neue Datei ließ sich nicht schreiben.", GetLastError()};
        ok = false;
    } else if (written != bytes.size()) {
        f = {"Die neue Datei ließ sich nicht ganz schreiben: Windows nahm nur " + std::to_string(written) + " von " +
                 std::to_string(bytes.size()) + " Bytes an (ist der Datenträger voll oder der USB-Stick gezogen?).",
             0};
        ok = false;
    } else if (!FlushFileBuffers(h)) {
        f = {"Die neue Datei ließ sich nicht auf den Datenträger bringen.", GetLastError()};
        ok = false;
    }
    if (!CloseHandle(h) && ok) {
        f = {"Die neue Datei ließ sich nicht schließen.", GetLastError()};
        ok = false;
    }
    if (ok && !MoveFileExA(temp.c_str(), target.c_str(),
                           (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH)) {
        f = {"Die neue Datei ließ sich nicht an die Stelle von " + target + " setzen.", GetLastError()};
        ok = false;
    }
    if (!ok)
        DeleteFileA(temp.c_str());
    return ok;
}

/* one setting as the driver reads it, through its own profile read */
std::string driver_read(const ini_setting& setting, const std::string& path)
{
    char value[setting_buffer_size];
    read_profile(setting.section, setting.key, setting.default_value, value, path.c_str());
    return value;
}

/* one setting as the profile reader will give it from these bytes */
std::string meant(const ini_setting& setting, const std::string& bytes)
{
    return windows_profile_string(bytes, setting.section, setting.key, setting.default_value, setting_buffer_size);
}

void fail(ini_write_result& r, const failure& f)
{
    r.problem = ini_call_failed;
    r.step = f.step;
    r.error = f.error;
    r.needs_admin = f.error == ERROR_ACCESS_DENIED;
}

}

ini_write_result write_ini_settings(const std::string& path, const std::string& name, const std::string& slave)
{
    ini_write_result r;
    /* what stands in the way is reported before anything is written */
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const DWORD attributes_error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        r.problem = ini_target_is_folder;
        return r;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        r.problem = ini_read_only;
        return r;
    }
    if (attributes_error == ERROR_PATH_NOT_FOUND) {
        r.problem = ini_folder_missing;
        return r;
    }
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    r.existed = existed;
    std::string old;
    failure f;
    if (existed && !read_whole(path, old, f)) {
        fail(r, f);
        return r;
    }
    const ini_decoded decoded = decode_ini(old);
    if (!decoded.rewritable) {
        r.problem = ini_not_decodable;
        r.detail = decoded.problem;
        return r;
    }
    if (decoded.encoding == ini_utf8_mark) {
        const std::string hidden = section_hidden_by_mark(old);
        r.note = "Die Markierung „UTF-8 mit BOM“ am Anfang der Datei ist weggefallen" +
                 (hidden.empty() ? std::string(".")
                                 : ": mit ihr übersah Windows den Abschnitt [" + hidden + "] in der ersten Zeile.");
    } else if (decoded.encoding == ini_utf16_le) {
        r.note = "Die Datei war als Unicode (UTF-16) gespeichert; jetzt ist sie ANSI (Codepage 1252), mit "
                 "denselben Zeilen.";
    }
    const std::string text = rewrite_ini(decoded.text, name, slave);

    /* the .bak keeps the file as it was before the first write, whatever
       came after */
    const std::string backup = path + ".bak";
    if (existed) {
        if (GetFileAttributesA(backup.c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (!write_atomically(backup, old, false, f)) {
                f.step = "Die Sicherung " + backup + " ließ sich nicht anlegen. " + f.step;
                fail(r, f);
                return r;
            }
            r.backup_made = true;
        }
        r.backup = backup;
    }
    if (!write_atomically(path, text, true, f)) {
        fail(r, f);
        return r;
    }

    /* what the driver will read, through its own two profile reads */
    r.meant_port = driver_port(name.empty() ? meant(port_setting, text) : name);
    r.meant_slave_mode = slave_mode_of((slave.empty() ? meant(slave_setting, text) : slave).c_str());
    r.read_port = driver_port(driver_read(port_setting, path));
    r.read_slave_mode = slave_mode_of(driver_read(slave_setting, path).c_str());
    if (r.read_port == r.meant_port && r.read_slave_mode == r.meant_slave_mode) {
        r.written = true;
        return r;
    }
    r.problem = ini_not_read_back;
    if (existed) {
        r.restored = write_atomically(path, old, true, f);
        if (!r.restored) {
            r.step = f.step;
            r.error = f.error;
        }
    } else {
        r.restored = DeleteFileA(path.c_str()) != 0;
        if (!r.restored)
            r.error = GetLastError();
    }
    return r;
}
