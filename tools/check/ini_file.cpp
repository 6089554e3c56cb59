/*
 * Reading, saving and writing comZendro.INI with plain file calls: the
 * profile writer would reorder nothing, but it cannot keep a comment that
 * stands behind a value, and it writes no backup.
 */
#include "ini_file.h"

#include <windows.h>

#include "ini_rewrite.h"
#include "text_1252.h"

namespace {

bool read_whole(const std::string& path, std::string& content)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0)
        content.append(buffer, n);
    CloseHandle(f);
    return true;
}

}

ini_write_result write_ini_settings(const std::string& path, const std::string& name, const std::string& slave)
{
    ini_write_result result;
    std::string old;
    const bool existed = read_whole(path, old);
    if (existed) {
        const std::string backup = path + ".bak";
        if (!CopyFileA(path.c_str(), backup.c_str(), FALSE)) {
            result.error = GetLastError();
            return result;
        }
        result.backup = backup;
    }
    const std::string text = rewrite_ini(old, name, slave);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        result.error = GetLastError();
        return result;
    }
    DWORD written = 0;
    const bool ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    if (!ok)
        result.error = GetLastError();
    CloseHandle(f);
    result.written = ok;
    return result;
}

std::string ini_write_text(const std::string& path, const ini_write_result& r)
{
    if (r.written) {
        std::string t = "Geschrieben: " + path + "\r\n";
        if (!r.backup.empty())
            t += "Die alte Datei liegt daneben als " + r.backup + ".\r\n";
        return t;
    }
    if (r.error == ERROR_ACCESS_DENIED)
        return "Nicht geschrieben: " + path + "\r\nDafür braucht es Administratorrechte (der Ordner liegt "
               "wohl unter „Programme“ oder „Program Files (x86)“). Starten Sie das Programm mit "
               "Administratorrechten neu.\r\n";
    return "Nicht geschrieben: " + path + "\r\nWindows meldet: " + windows_error_text(r.error) + "\r\n";
}
