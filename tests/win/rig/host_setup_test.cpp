/*
 * The tests' set-up of the host itself: the registry value and the INI are
 * written as asked, and a write that fails fails the test at the line that
 * asked for it, so that no test runs against what a previous test left
 * behind. Taking away what is not there is no failure.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "host_setup.h"

namespace {

const char key_path[] = "Software\\KARVI\\Allgemein";
const std::string ini_path = std::string(test_driver_directory) + "\\comZendro.INI";

// the failures a statement reports, kept from failing this test
std::vector<testing::TestPartResult> failures_of(const std::function<void()>& statement)
{
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        statement();
    }
    std::vector<testing::TestPartResult> list;
    for (int i = 0; i < results.size(); ++i)
        list.push_back(results.GetTestPartResult(i));
    return list;
}

// one fatal failure, reported at this file's given line, naming what failed
void expect_failure_at(const std::vector<testing::TestPartResult>& failures, int line, const char* naming)
{
    ASSERT_EQ(failures.size(), 1u);
    const testing::TestPartResult& f = failures[0];
    EXPECT_TRUE(f.fatally_failed());
    EXPECT_NE(std::string(f.file_name() ? f.file_name() : "").find("host_setup_test.cpp"), std::string::npos)
        << f.file_name();
    EXPECT_EQ(f.line_number(), line);
    EXPECT_NE(std::string(f.message()).find(naming), std::string::npos) << f.message();
    EXPECT_NE(std::string(f.message()).find("error "), std::string::npos) << f.message();
}

std::string file_text(const std::string& path)
{
    std::string text;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return "(none)";
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(f, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(f);
    return text;
}

TEST(host_setup, writes_the_value_and_the_ini)
{
    use_port("COM7", "2");
    char directory[64] = {};
    DWORD size = sizeof directory, type = 0;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, key_path, "LOGOTreiber", RRF_RT_ANY, &type, directory, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(directory, size), std::string(test_driver_directory) + '\0');
    EXPECT_EQ(file_text(ini_path), "[Port]\r\nName=COM7\r\n[Konfiguration]\r\nSlave=2\r\n");
}

TEST(host_setup, an_ini_held_open_fails_the_test_where_it_is_written)
{
    use_port("COM5", "1");
    // no sharing at all: neither replaced nor deleted while it is held
    HANDLE held = CreateFileA(ini_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const int write_line = __LINE__ + 1;
    const auto write_failures = failures_of([] { write_ini(test_driver_directory, "[Port]\r\nName=COM7\r\n"); });
    const int use_line = __LINE__ + 1;
    const auto use_failures = failures_of([] { use_port("COM7", "2"); });
    const int remove_line = __LINE__ + 1;
    const auto remove_failures = failures_of([] { remove_ini(test_driver_directory); });
    CloseHandle(held);
    expect_failure_at(write_failures, write_line, "comZendro.INI");
    expect_failure_at(use_failures, use_line, "comZendro.INI");
    expect_failure_at(remove_failures, remove_line, "comZendro.INI");
    EXPECT_EQ(file_text(ini_path), "[Port]\r\nName=COM5\r\n[Konfiguration]\r\nSlave=1\r\n")
        << "what stays in place when the write fails";
}

TEST(host_setup, a_key_that_cannot_be_deleted_fails_the_test_where_it_is_deleted)
{
    // a key with a key below it is not deleted
    set_driver_directory(test_driver_directory);
    HKEY below;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KARVI\\Allgemein\\below", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &below, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(below);
    const int line = __LINE__ + 1;
    const auto failures = failures_of([] { delete_driver_key(); });
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KARVI\\Allgemein\\below");
    expect_failure_at(failures, line, "Allgemein");
}

TEST(host_setup, taking_away_what_is_not_there_is_no_failure)
{
    remove_ini(test_driver_directory);
    delete_driver_value();
    delete_driver_key();
    const struct {
        const char* what;
        std::function<void()> statement;
    } cases[] = {
        {"the INI", [] { remove_ini(test_driver_directory); }},
        {"the INI in a directory that is not there", [] { remove_ini("C:\\karvi_test_not_there"); }},
        {"the value", [] { delete_driver_value(); }},
        {"the key", [] { delete_driver_key(); }},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(failures_of(c.statement).empty()) << c.what;
}

}
