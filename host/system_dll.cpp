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
