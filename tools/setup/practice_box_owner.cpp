/*
 * Reading the version resource of a Zendro40.DLL (see practice_box_owner.h).
 * Any translation block may hold the name; the practice box's is German,
 * code page 1252 (040704E4). The helper runs with administrator rights from
 * a temporary folder, so the version functions come from the system
 * folder's VERSION.dll (not imported: a copy planted beside the helper
 * would be loaded at its start).
 */
#include "practice_box_owner.h"

#include "system_dll.h"

#include <windows.h>

#include <cstring>
#include <vector>

practice_box_owner zendro40_owner(const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return owner_no_file;
    typedef DWORD(WINAPI * size_fn)(LPCSTR, LPDWORD);
    typedef BOOL(WINAPI * info_fn)(LPCSTR, DWORD, DWORD, LPVOID);
    typedef BOOL(WINAPI * query_fn)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    static HMODULE version = load_system_dll("version.dll");
    if (!version)
        return owner_other;
    const auto GetFileVersionInfoSizeA =
        reinterpret_cast<size_fn>(reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoSizeA")));
    const auto GetFileVersionInfoA =
        reinterpret_cast<info_fn>(reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoA")));
    const auto VerQueryValueA =
        reinterpret_cast<query_fn>(reinterpret_cast<void*>(GetProcAddress(version, "VerQueryValueA")));
    if (!GetFileVersionInfoSizeA || !GetFileVersionInfoA || !VerQueryValueA)
        return owner_other;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return owner_other;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()))
        return owner_other;
    struct translation {
        WORD language, code_page;
    };
    translation* list = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&list), &length))
        return owner_other;
    for (UINT i = 0; i < length / sizeof(translation); ++i) {
        char key[64];
        wsprintfA(key, "\\StringFileInfo\\%04x%04x\\InternalName", list[i].language, list[i].code_page);
        char* name = nullptr;
        UINT name_length = 0;
        if (VerQueryValueA(data.data(), key, reinterpret_cast<void**>(&name), &name_length) && name &&
            strcmp(name, "Uebungsbox") == 0)
            return owner_ours;
    }
    return owner_other;
}
