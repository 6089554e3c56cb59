/*
 * The lists of COM names; see port_presence.h. Wine's two places: the
 * values of HKLM\Software\Wine\Ports (a name with an empty value is taken
 * away, not mapped), and the comN entries of $WINEPREFIX/dosdevices (or
 * ~/.wine's), reached through Wine's own path translation.
 */
#include "port_presence.h"

#include <algorithm>

#include <windows.h>

#include "port_search.h"
#include "wine_detect.h"

namespace {

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

bool com_name(const std::string& name)
{
    if (name.size() < 4 || upper(name.substr(0, 3)) != "COM")
        return false;
    return std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void add(std::vector<std::string>& names, const std::string& name)
{
    if (!com_name(name))
        return;
    const std::string u = upper(name);
    if (std::find(names.begin(), names.end(), u) == names.end())
        names.push_back(u);
}

void add_wine_ports_key(std::vector<std::string>& names)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wine\\Ports", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char name[256], data[MAX_PATH];
        DWORD name_size = sizeof name, data_size = sizeof data, type = 0;
        const LONG r = RegEnumValueA(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data), &data_size);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && data_size > 1 && data[0] != '\0')
            add(names, name);
    }
    RegCloseKey(key);
}

/* the prefix's folder as a Windows path: Wine's own translation, or drive
   Z:, which Wine maps to the Linux root, where that is missing */
std::string prefix_folder()
{
    char unix_path[MAX_PATH] = "";
    DWORD n = GetEnvironmentVariableA("WINEPREFIX", unix_path, sizeof unix_path);
    std::string path;
    if (n > 0 && n < sizeof unix_path) {
        path = unix_path;
    } else {
        n = GetEnvironmentVariableA("HOME", unix_path, sizeof unix_path);
        if (n == 0 || n >= sizeof unix_path)
            return std::string();
        path = std::string(unix_path) + "/.wine";
    }
    typedef WCHAR*(CDECL * dos_name_fn)(const char*);
    const auto dos_name = reinterpret_cast<dos_name_fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    if (WCHAR* wide = dos_name ? dos_name(path.c_str()) : nullptr) {
        char dos[MAX_PATH] = "";
        const int made = WideCharToMultiByte(CP_ACP, 0, wide, -1, dos, sizeof dos, nullptr, nullptr);
        HeapFree(GetProcessHeap(), 0, wide);
        if (made > 0)
            return dos;
    }
    std::string z = "Z:" + path;
    std::replace(z.begin(), z.end(), '/', '\\');
    return z;
}

void add_wine_dosdevices(std::vector<std::string>& names)
{
    const std::string folder = prefix_folder();
    if (folder.empty())
        return;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\dosdevices\\com*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        /* a folder in a link's place is Wine's way to keep a name unused */
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            add(names, found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}

std::vector<std::string> ports_this_pc_knows()
{
    std::vector<std::string> names;
    for (const listed_port& p : known_com_ports())
        add(names, p.name);
    if (running_under_wine()) {
        add_wine_ports_key(names);
        add_wine_dosdevices(names);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;   /* COM2 before COM10 */
    });
    return names;
}

bool port_known_here(const std::string& port)
{
    const std::vector<std::string> names = ports_this_pc_knows();
    return std::find(names.begin(), names.end(), upper(port)) != names.end();
}
