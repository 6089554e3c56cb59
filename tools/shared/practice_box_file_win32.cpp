/*
 * Reading InternalName of a version resource; see practice_box_file.h.
 * Any translation block may hold it; the practice box's is German, code
 * page 1252 (040704E4).
 */
#include "practice_box_file.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "system_dll.h"

// Reads the file's version resource into a buffer and looks up InternalName under the translations
// the resource lists, until one equals "Uebungsbox". A failure on the way, from a missing DLL to a
// file without a version resource, gives false as well, so the caller cannot tell it from another
// library.
bool is_practice_box(const std::string& path)
{
    typedef DWORD(WINAPI * size_fn)(LPCSTR, LPDWORD);
    typedef BOOL(WINAPI * info_fn)(LPCSTR, DWORD, DWORD, LPVOID);
    typedef BOOL(WINAPI * query_fn)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    // Loaded on the first call and kept; a failed load is kept too, so later calls return false
    // without trying again.
    static HMODULE version = load_system_dll("version.dll");
    if (!version)
        return false;
    const auto info_size =
        reinterpret_cast<size_fn>(reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoSizeA")));
    const auto info = reinterpret_cast<info_fn>(reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoA")));
    const auto query = reinterpret_cast<query_fn>(reinterpret_cast<void*>(GetProcAddress(version, "VerQueryValueA")));
    if (!info_size || !info || !query)
        return false;
    DWORD handle = 0;
    const DWORD size = info_size(path.c_str(), &handle);
    if (size == 0)
        return false;
    // The pointers VerQueryValueA hands back point into this buffer, so it must outlive list and
    // name.
    std::vector<char> data(size);
    if (!info(path.c_str(), 0, size, data.data()))
        return false;
    struct translation {
        WORD language, code_page;
    };
    translation* list = nullptr;
    UINT length = 0;
    if (!query(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&list), &length))
        return false;
    // length counts bytes: 8 bytes are two translations of 4.
    for (UINT i = 0; i < length / sizeof(translation); ++i) {
        char key[64];
        wsprintfA(key, "\\StringFileInfo\\%04x%04x\\InternalName", list[i].language, list[i].code_page);
        char* name = nullptr;
        UINT name_length = 0;
        if (query(data.data(), key, reinterpret_cast<void**>(&name), &name_length) && name &&
            strcmp(name, "Uebungsbox") == 0)
            return true;
    }
    return false;
}
