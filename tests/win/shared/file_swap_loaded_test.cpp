/*
 * The setup helper's in-use check against a driver that Karvi has loaded,
 * as Windows treats a loaded DLL: it can be renamed (the loader shares it
 * for deletion), but not opened for writing (ERROR_SHARING_VIOLATION) nor
 * deleted (ERROR_ACCESS_DENIED), and the mark moves with the file when it
 * is renamed. Wine keeps no such hold on a loaded DLL, so this is played
 * by fakes at this program's imports, which the helper's swap (linked in)
 * calls through. A swap that took the rename for leave to go on would
 * replace a driver while Karvi runs it: the check must stop it first.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "file_swap.h"
#include "import_patch.h"
#include "whole_file.h"

namespace {

const std::string dir = "C:\\tausch_geladen";

std::string loaded;   // the file Karvi has loaded, empty for none
int moves = 0;        // MoveFileExA calls the swap made

decltype(&CreateFileA) real_create = nullptr;
decltype(&DeleteFileA) real_delete = nullptr;
decltype(&MoveFileExA) real_move = nullptr;
decltype(&CopyFileA) real_copy = nullptr;

bool is_loaded(LPCSTR path) { return path && !loaded.empty() && _stricmp(path, loaded.c_str()) == 0; }

HANDLE WINAPI fake_create(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD how,
                          DWORD flags, HANDLE model)
{
    if (is_loaded(path) && (access & (GENERIC_WRITE | DELETE))) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    return real_create(path, access, share, security, how, flags, model);
}

BOOL WINAPI fake_delete(LPCSTR path)
{
    if (is_loaded(path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return real_delete(path);
}

BOOL WINAPI fake_move(LPCSTR from, LPCSTR to, DWORD flags)
{
    ++moves;
    if (is_loaded(to)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const BOOL ok = real_move(from, to, flags);
    if (ok && is_loaded(from))
        loaded = to ? to : "";
    return ok;
}

BOOL WINAPI fake_copy(LPCSTR from, LPCSTR to, BOOL fail_if_exists)
{
    if (is_loaded(to)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    return real_copy(from, to, fail_if_exists);
}

class file_swap_loaded_test : public testing::Test {
protected:
    const std::map<std::string, std::string> before = {{"comZendro.dll", "alt com"},
                                                       {"usbZendro40.dll", "alt usb"}};
    std::vector<file_pair> pairs;

    void SetUp() override
    {
        HMODULE self = GetModuleHandleA(nullptr);
        if (!real_create) {
            real_create = reinterpret_cast<decltype(real_create)>(
                patch_import(self, "kernel32.dll", "CreateFileA", reinterpret_cast<void*>(fake_create)));
            real_delete = reinterpret_cast<decltype(real_delete)>(
                patch_import(self, "kernel32.dll", "DeleteFileA", reinterpret_cast<void*>(fake_delete)));
            real_move = reinterpret_cast<decltype(real_move)>(
                patch_import(self, "kernel32.dll", "MoveFileExA", reinterpret_cast<void*>(fake_move)));
            real_copy = reinterpret_cast<decltype(real_copy)>(
                patch_import(self, "kernel32.dll", "CopyFileA", reinterpret_cast<void*>(fake_copy)));
        }
        ASSERT_TRUE(real_create && real_delete && real_move && real_copy);
        loaded.clear();
        moves = 0;
        CreateDirectoryA(dir.c_str(), nullptr);
        CreateDirectoryA((dir + "\\neu").c_str(), nullptr);
        CreateDirectoryA((dir + "\\ziel").c_str(), nullptr);
        for (const auto& file : before)
            write_whole_file(dir + "\\ziel\\" + file.first, file.second);
        for (const auto& file : before) {
            write_whole_file(dir + "\\neu\\" + file.first, "neu " + file.first);
            pairs.push_back({dir + "\\neu\\" + file.first, dir + "\\ziel\\" + file.first});
        }
    }

    void TearDown() override { loaded.clear(); }
};

// The fakes play Windows as the test claims: a rename of the loaded file
// goes through, an open for writing and a delete do not.
TEST_F(file_swap_loaded_test, the_fakes_hold_a_loaded_dll_as_windows_does)
{
    const std::string dll = dir + "\\ziel\\comZendro.dll";
    loaded = dll;
    EXPECT_EQ(CreateFileA(dll.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileA(dll.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(MoveFileExA(dll.c_str(), (dll + ".weg").c_str(), 0));
    EXPECT_EQ(loaded, dll + ".weg");
    ASSERT_TRUE(MoveFileExA((dll + ".weg").c_str(), dll.c_str(), 0));
}

// Either driver loaded: the helper says in use, names it and touches
// nothing, not even by a rename; the belegt command's check says so too.
TEST_F(file_swap_loaded_test, a_loaded_driver_stops_the_swap_before_anything_is_renamed)
{
    for (const char* name : {"comZendro.dll", "usbZendro40.dll"}) {
        SCOPED_TRACE(name);
        loaded = dir + "\\ziel\\" + name;
        moves = 0;
        unsigned long error = 0;
        EXPECT_TRUE(file_in_use(loaded, &error));
        EXPECT_EQ(error, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
        const swap_result r = swap_files(pairs);
        EXPECT_EQ(r.outcome, swap_in_use);
        EXPECT_EQ(r.file, dir + "\\ziel\\" + name);
        EXPECT_EQ(moves, 0) << "nothing renamed";
        EXPECT_EQ(folder_files(dir + "\\ziel"), before);
    }
    loaded.clear();
    EXPECT_EQ(swap_files(pairs).outcome, swap_done) << "and once Karvi is closed, the swap goes through";
}

}
