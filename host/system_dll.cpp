/*
 * The restricted DLL search. SetDefaultDllDirectories and the
 * LOAD_LIBRARY_SEARCH_* flags exist from Windows 8 on (and on Windows 7
 * with its loader update); without them the program falls back to full
 * paths into the system folder, and to taking the current folder out of
 * the search.
 */
#include "system_dll.h"

#include <string>

namespace {

bool search_flags_known()
{
    /* the flags came with SetDefaultDllDirectories */
    return GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories") != nullptr;
}

}

void restrict_dll_search()
{
    typedef BOOL(WINAPI * set_default_fn)(DWORD);
    const auto set_default = reinterpret_cast<set_default_fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
    if (!set_default || !set_default(LOAD_LIBRARY_SEARCH_SYSTEM32))
        SetDllDirectoryA("");
}

HMODULE load_system_dll(const char* name)
{
    if (search_flags_known()) {
        HMODULE m = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (m)
            return m;
    }
    char system[MAX_PATH];
    const UINT n = GetSystemDirectoryA(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return nullptr;
    return LoadLibraryA((std::string(system) + "\\" + name).c_str());
}

DWORD driver_load_flags(bool beside_program)
{
    if (!search_flags_known())
        return LOAD_WITH_ALTERED_SEARCH_PATH;   /* the old way to have the driver's folder searched first */
    return LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32 |
           (beside_program ? LOAD_LIBRARY_SEARCH_APPLICATION_DIR : 0);
}

namespace {

bool network_path(const std::string& path)
{
    /* \\server\share\..., not \\?\ or \\.\ */
    return path.size() > 2 && path[0] == '\\' && path[1] == '\\' && path[2] != '?' && path[2] != '.';
}

/* The driver's folder given by SetDllDirectoryA and searched through
   LOAD_LIBRARY_SEARCH_USER_DIRS in place of LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR,
   then the system folder: with these flags Windows searches neither the
   current folder nor PATH, and a folder set so only where they ask for the
   user's folders. This program's folder stays out even where the first try
   searched it, since Windows would search it before the user's folders and
   so before the driver's own. The folder set before is put back at once,
   so later loads search as before. */
HMODULE load_with_folder_named(const std::string& path)
{
    const size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos)
        return nullptr;
    char before[MAX_PATH] = "";
    const DWORD n = GetDllDirectoryA(sizeof before, before);
    const bool had_before = n > 0 && n < sizeof before;
    if (!SetDllDirectoryA(path.substr(0, slash).c_str()))
        return nullptr;
    HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32);
    const DWORD error = GetLastError();
    /* an empty folder keeps the current folder out of any later search by
       bare name; restrict_dll_search set one where it had no better way */
    SetDllDirectoryA(had_before ? before : "");
    SetLastError(error);
    return m;
}

}

HMODULE load_driver_dll(const char* full_path, bool beside_program)
{
    const DWORD flags = driver_load_flags(beside_program);
    HMODULE m = LoadLibraryExA(full_path, nullptr, flags);
    if (m || !(flags & LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR) || !network_path(full_path))
        return m;
    /* Windows takes these flags for a network path; Wine refuses them
       there, with error 87 or, when it cannot make out the folder, 126 */
    const DWORD error = GetLastError();
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_MOD_NOT_FOUND)
        return m;
    return load_with_folder_named(full_path);
}
