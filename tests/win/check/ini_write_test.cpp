// Writing comZendro.INI as the check program and the setup's helper do
// (write_ini_settings), on real files in the test prefix, with its file
// calls watched at this program's imports, which the INI code linked in
// calls through: the old file is replaced by one rename that writes
// through to the disk (Wine's file system shows neither), and a new file
// left beside it by a write that was cut off, plain or read-only, is
// cleared before the next write, which then goes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "import_patch.h"
#include "ini_file.h"
#include "whole_file.h"

namespace {

const std::string folder = "C:\\ini_schreiben";
const std::string ini = folder + "\\comZendro.INI";
const char old_text[] = "; die Schule\r\n[Port]\r\nName=COM1\r\n[Konfiguration]\r\nSlave=1\r\n";

struct move_call {
    std::string from, to;
    DWORD flags;
};
std::vector<move_call> moves;
std::vector<std::string> deletes;          // DeleteFileA's paths
std::vector<std::string> opened_to_write;  // CreateFileA's paths with GENERIC_WRITE

decltype(&MoveFileExA) real_move = nullptr;
decltype(&DeleteFileA) real_delete = nullptr;
decltype(&CreateFileA) real_create = nullptr;

BOOL WINAPI watch_move(LPCSTR from, LPCSTR to, DWORD flags)
{
    moves.push_back({from ? from : "", to ? to : "", flags});
    return real_move(from, to, flags);
}

BOOL WINAPI watch_delete(LPCSTR path)
{
    deletes.push_back(path);
    return real_delete(path);
}

HANDLE WINAPI watch_create(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD how,
                           DWORD flags, HANDLE model)
{
    if (access & GENERIC_WRITE)
        opened_to_write.push_back(path);
    return real_create(path, access, share, security, how, flags, model);
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void remove_file(const std::string& path)
{
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
}

class ini_write_test : public testing::Test {
protected:
    void SetUp() override
    {
        HMODULE self = GetModuleHandleA(nullptr);
        if (!real_move) {
            real_move = reinterpret_cast<decltype(real_move)>(
                patch_import(self, "kernel32.dll", "MoveFileExA", reinterpret_cast<void*>(watch_move)));
            real_delete = reinterpret_cast<decltype(real_delete)>(
                patch_import(self, "kernel32.dll", "DeleteFileA", reinterpret_cast<void*>(watch_delete)));
            real_create = reinterpret_cast<decltype(real_create)>(
                patch_import(self, "kernel32.dll", "CreateFileA", reinterpret_cast<void*>(watch_create)));
        }
        ASSERT_NE(real_move, nullptr);
        ASSERT_NE(real_delete, nullptr);
        ASSERT_NE(real_create, nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        for (const char* end : {"", ".bak", ".neu", ".bak.neu"})
            remove_file(ini + end);
        forget();
    }

    void TearDown() override
    {
        for (const char* end : {"", ".bak", ".neu", ".bak.neu"})
            remove_file(ini + end);
        RemoveDirectoryA(folder.c_str());
    }

    static void forget()
    {
        moves.clear();
        deletes.clear();
        opened_to_write.clear();
    }
};

// The school's INI gives way to the new one in one rename that replaces
// it and returns only once it is on the disk; the file itself is never
// opened for writing nor deleted, so a cut-off write leaves the old one
// whole. The backup is made the same way, but never over a .bak that is
// there (it holds the file as before the first write).
TEST_F(ini_write_test, an_existing_ini_is_replaced_in_one_step_that_writes_through)
{
    write_whole_file(ini, old_text);
    forget();
    const ini_write_result r = write_ini_settings(ini, "COM5", "2");
    ASSERT_TRUE(r.written) << ini_write_text(ini, r);
    EXPECT_TRUE(r.backup_made);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].from, ini + ".bak.neu");
    EXPECT_EQ(moves[0].to, ini + ".bak");
    EXPECT_EQ(moves[0].flags, static_cast<DWORD>(MOVEFILE_WRITE_THROUGH)) << "an existing .bak is not replaced";
    EXPECT_EQ(moves[1].from, ini + ".neu");
    EXPECT_EQ(moves[1].to, ini);
    EXPECT_EQ(moves[1].flags, static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    for (const std::string& path : opened_to_write)
        EXPECT_NE(_stricmp(path.c_str(), ini.c_str()), 0) << "the INI itself opened for writing";
    for (const std::string& path : deletes)
        EXPECT_NE(_stricmp(path.c_str(), ini.c_str()), 0) << "the INI deleted";
    EXPECT_EQ(read_whole_file(ini + ".bak"), old_text);
    EXPECT_NE(read_whole_file(ini).find("Name=COM5\r\n"), std::string::npos) << read_whole_file(ini);
    EXPECT_FALSE(exists(ini + ".neu"));

    // a second write: the .bak is kept, the INI replaced the same way
    forget();
    const ini_write_result again = write_ini_settings(ini, "COM7", "");
    ASSERT_TRUE(again.written) << ini_write_text(ini, again);
    EXPECT_FALSE(again.backup_made);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].to, ini);
    EXPECT_EQ(moves[0].flags, static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(read_whole_file(ini + ".bak"), old_text);
}

// Where there was no INI, the new one is put in place the same way.
TEST_F(ini_write_test, a_new_ini_is_put_in_place_by_a_rename_that_writes_through)
{
    const ini_write_result r = write_ini_settings(ini, "COM5", "1");
    ASSERT_TRUE(r.written) << ini_write_text(ini, r);
    EXPECT_TRUE(r.backup.empty());
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].from, ini + ".neu");
    EXPECT_EQ(moves[0].to, ini);
    EXPECT_NE(moves[0].flags & MOVEFILE_WRITE_THROUGH, 0u);
}

// A write cut off (power gone, the program ended) leaves its new file
// beside the INI or the backup. It is the program's own: the next write
// clears it, also when something made it read-only, and goes through,
// and so does the one after it.
TEST_F(ini_write_test, a_new_file_left_by_a_cut_off_write_is_cleared_and_the_write_goes_through)
{
    const struct {
        const char* left;
        bool read_only;
    } cases[] = {
        {".neu", false},
        {".neu", true},
        {".bak.neu", false},
        {".bak.neu", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + (c.read_only ? ", read-only" : ""));
        for (const char* end : {"", ".bak", ".neu", ".bak.neu"})
            remove_file(ini + end);
        write_whole_file(ini, old_text);
        const std::string left = ini + c.left;
        write_whole_file(left, "[Port]\r\nNa");
        if (c.read_only)
            ASSERT_TRUE(SetFileAttributesA(left.c_str(), FILE_ATTRIBUTE_READONLY));
        for (const char* port : {"COM5", "COM7"}) {
            const ini_write_result r = write_ini_settings(ini, port, "1");
            EXPECT_TRUE(r.written) << port << ": " << ini_write_text(ini, r);
            EXPECT_NE(read_whole_file(ini).find(std::string("Name=") + port + "\r\n"), std::string::npos)
                << read_whole_file(ini);
            EXPECT_FALSE(exists(ini + ".neu"));
            EXPECT_FALSE(exists(ini + ".bak.neu"));
        }
        EXPECT_EQ(read_whole_file(ini + ".bak"), old_text);
    }
}

}
