/*
 * The Installieren page's work (install_drivers) on real files in the
 * test prefix: both drivers go in, or neither does. A copy that fails
 * half-way, after comZendro.dll was already replaced, is made by a fake
 * at this program's import of CopyFileA, through which the check
 * program's code (linked in from check_ui) copies; every old file must
 * then be back as it was, byte for byte, and nothing left beside it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "import_patch.h"
#include "install.h"
#include "whole_file.h"

namespace {

const std::string package = "C:\\paket";
const std::string folder = "C:\\treiber_tausch";

decltype(&CopyFileA) real_copy = nullptr;
int failing_copy = 0;   /* the nth CopyFileA from now fails: the disk is full */

BOOL WINAPI copy(LPCSTR from, LPCSTR to, BOOL fail_if_exists)
{
    if (failing_copy > 0 && --failing_copy == 0) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return real_copy(from, to, fail_if_exists);
}

class install_test : public testing::Test {
protected:
    void SetUp() override
    {
        if (!real_copy)
            real_copy = reinterpret_cast<decltype(real_copy)>(patch_import(
                GetModuleHandleA(nullptr), "kernel32.dll", "CopyFileA", reinterpret_cast<void*>(copy)));
        ASSERT_NE(real_copy, nullptr);
        failing_copy = 0;
        CreateDirectoryA(package.c_str(), nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        for (const auto& f : folder_files(folder))
            DeleteFileA((folder + "\\" + f.first).c_str());
        write_whole_file(package + "\\comZendro.dll", "neuer serieller Treiber");
        write_whole_file(package + "\\usbZendro40.dll", "neuer USB-Treiber");
    }

    void TearDown() override { failing_copy = 0; }
};

TEST_F(install_test, both_drivers_go_in_together)
{
    write_whole_file(folder + "\\comZendro.dll", "alter serieller Treiber");
    write_whole_file(folder + "\\usbZendro40.dll", "alter USB-Treiber");
    const install_result r = install_drivers(package, folder);
    EXPECT_TRUE(r.copied) << r.text;
    const std::map<std::string, std::string> want = {{"comZendro.dll", "neuer serieller Treiber"},
                                                     {"usbZendro40.dll", "neuer USB-Treiber"}};
    EXPECT_EQ(folder_files(folder), want) << "nothing left beside them";
    EXPECT_NE(r.text.find("Kopiert: C:\\treiber_tausch\\comZendro.dll\r\nKopiert: C:\\treiber_tausch\\usbZendro40.dll"),
              std::string::npos)
        << r.text;
}

TEST_F(install_test, a_copy_failing_half_way_finds_every_old_file_back)
{
    const struct {
        const char* what;
        std::map<std::string, std::string> before;
    } cases[] = {
        {"both there, with the INI",
         {{"comZendro.dll", "alter serieller Treiber"},
          {"usbZendro40.dll", "alter USB-Treiber"},
          {"comZendro.INI", "[Port]\r\nName=COM5\r\n"}}},
        {"only the serial driver there", {{"comZendro.dll", "alter serieller Treiber"}}},
        {"none there yet", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& f : folder_files(folder))
            DeleteFileA((folder + "\\" + f.first).c_str());
        for (const auto& f : c.before)
            write_whole_file(folder + "\\" + f.first, f.second);
        failing_copy = 2;   /* comZendro.dll is in, then usbZendro40.dll fails */
        const install_result r = install_drivers(package, folder);
        EXPECT_EQ(failing_copy, 0) << "the second copy was reached";
        EXPECT_FALSE(r.copied);
        EXPECT_EQ(folder_files(folder), c.before) << "the old files back, a new one gone, no .alt left";
        EXPECT_NE(r.text.find("Nicht kopiert: C:\\treiber_tausch\\usbZendro40.dll. Windows meldet: "), std::string::npos)
            << r.text;
        EXPECT_NE(r.text.find("Kein Treiber wurde ausgetauscht"), std::string::npos) << r.text;
        EXPECT_EQ(r.text.find("Kopiert:"), std::string::npos) << r.text;
    }
}

/* a driver that is already the package's is left out of the swap, so a
   failure at the other one changes nothing either */
TEST_F(install_test, the_same_driver_stays_and_the_other_fails_alone)
{
    write_whole_file(folder + "\\comZendro.dll", "neuer serieller Treiber");
    write_whole_file(folder + "\\usbZendro40.dll", "alter USB-Treiber");
    failing_copy = 1;
    const install_result r = install_drivers(package, folder);
    EXPECT_FALSE(r.copied);
    const std::map<std::string, std::string> want = {{"comZendro.dll", "neuer serieller Treiber"},
                                                     {"usbZendro40.dll", "alter USB-Treiber"}};
    EXPECT_EQ(folder_files(folder), want);
    EXPECT_NE(r.text.find("Schon da: C:\\treiber_tausch\\comZendro.dll"), std::string::npos) << r.text;
}

}
