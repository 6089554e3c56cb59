/*
 * The all-or-nothing swap of the setup's helper and the check program's
 * install, on real files in the test prefix: a failure after the first
 * file was replaced puts every old file back and removes a new one that
 * had no old one, and a file in use stops it before anything is touched. (The setup test meets only the check
 * before the swap; a copy failing in its middle is made here by a new
 * file that is missing.)
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <windows.h>

#include "file_swap.h"
#include "whole_file.h"

namespace {

const std::string dir = "C:\\tausch";

std::map<std::string, std::string> targets()
{
    return folder_files(dir + "\\ziel");
}

class file_swap_test : public testing::Test {
protected:
    // a.dll and c.dll are there, b.dll is new
    const std::map<std::string, std::string> before = {{"a.dll", "alt a"}, {"c.dll", "alt c"}};
    std::vector<file_pair> pairs;

    void SetUp() override
    {
        CreateDirectoryA(dir.c_str(), nullptr);
        CreateDirectoryA((dir + "\\neu").c_str(), nullptr);
        CreateDirectoryA((dir + "\\ziel").c_str(), nullptr);
        for (const auto& file : before)
            write_whole_file(dir + "\\ziel\\" + file.first, file.second);
        for (const char* name : {"a.dll", "b.dll", "c.dll"}) {
            write_whole_file(dir + "\\neu\\" + name, std::string("neu ") + name);
            pairs.push_back({dir + "\\neu\\" + name, dir + "\\ziel\\" + name});
        }
    }
};

TEST_F(file_swap_test, replaces_every_file_and_leaves_nothing_beside_them)
{
    const swap_result r = swap_files(pairs);
    EXPECT_EQ(r.outcome, swap_done);
    const std::map<std::string, std::string> want = {
        {"a.dll", "neu a.dll"}, {"b.dll", "neu b.dll"}, {"c.dll", "neu c.dll"}};
    EXPECT_EQ(targets(), want);
}

TEST_F(file_swap_test, a_copy_failing_half_way_puts_every_old_file_back)
{
    DeleteFileA((dir + "\\neu\\c.dll").c_str());   // a and b are replaced before c fails
    const swap_result r = swap_files(pairs);
    EXPECT_EQ(r.outcome, swap_not_writable);
    EXPECT_EQ(r.file, dir + "\\ziel\\c.dll");
    EXPECT_EQ(targets(), before) << "the old files back, the new b.dll gone, no .alt left";
}

TEST_F(file_swap_test, a_file_in_use_stops_it_before_anything_changes)
{
    HANDLE held = CreateFileA((dir + "\\ziel\\c.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const swap_result r = swap_files(pairs);
    CloseHandle(held);
    EXPECT_EQ(r.outcome, swap_in_use);
    EXPECT_EQ(r.file, dir + "\\ziel\\c.dll");
    EXPECT_EQ(targets(), before);
}

}
