// load_system_dll, the tools' way to a system DLL they do not import, on
// its own: in a process that has not restricted its DLL search (a tool
// that forgot to, or a Windows where the restriction failed), every load
// it asks of Windows still names the system folder, by the search flag or
// by a full path, and never a bare name that the program's folder could
// answer. Watched at this program's imports of LoadLibraryA and
// LoadLibraryExA, which host/system_dll.cpp (linked in) calls through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "import_patch.h"
#include "system_dll.h"

namespace {

struct load_call {
    std::string name;
    DWORD flags;
    bool ex;
};
std::vector<load_call> loads;

decltype(&LoadLibraryA) real_load = nullptr;
decltype(&LoadLibraryExA) real_load_ex = nullptr;

HMODULE WINAPI watch_load(LPCSTR name)
{
    loads.push_back({name ? name : "", 0, false});
    return real_load(name);
}

HMODULE WINAPI watch_load_ex(LPCSTR name, HANDLE file, DWORD flags)
{
    loads.push_back({name ? name : "", flags, true});
    return real_load_ex(name, file, flags);
}

TEST(system_dll, every_load_names_the_system_folder)
{
    HMODULE self = GetModuleHandleA(nullptr);
    real_load = reinterpret_cast<decltype(real_load)>(
        patch_import(self, "kernel32.dll", "LoadLibraryA", reinterpret_cast<void*>(watch_load)));
    real_load_ex = reinterpret_cast<decltype(real_load_ex)>(
        patch_import(self, "kernel32.dll", "LoadLibraryExA", reinterpret_cast<void*>(watch_load_ex)));
    ASSERT_TRUE(real_load && real_load_ex);
    char system[MAX_PATH];
    ASSERT_NE(GetSystemDirectoryA(system, MAX_PATH), 0u);

    for (const char* name : {"version.dll", "imagehlp.dll"}) {
        SCOPED_TRACE(name);
        loads.clear();
        EXPECT_NE(load_system_dll(name), nullptr);
        ASSERT_FALSE(loads.empty());
        for (const load_call& c : loads) {
            const bool by_flag = c.ex && (c.flags & LOAD_LIBRARY_SEARCH_SYSTEM32) &&
                                 !(c.flags & (LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
            const bool by_path = _strnicmp(c.name.c_str(), system, strlen(system)) == 0;
            EXPECT_TRUE(by_flag || by_path) << c.name << " with flags " << c.flags;
        }
    }
    patch_import(self, "kernel32.dll", "LoadLibraryA", reinterpret_cast<void*>(real_load));
    patch_import(self, "kernel32.dll", "LoadLibraryExA", reinterpret_cast<void*>(real_load_ex));
}

}
