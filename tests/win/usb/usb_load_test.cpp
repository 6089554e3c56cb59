/*
 * The driver binds Zendro40.DLL through its import table, so without the
 * vendor library Windows refuses to load the driver at all: the host's
 * LoadLibraryA fails cleanly, before any code of the driver has run. This
 * program lives in a directory of its own, away from the stand-ins.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "scratch_directory.h"

namespace {

TEST(usb_load, fails_cleanly_without_zendro40)
{
    scratch_directory scratch;
    ASSERT_TRUE(scratch.add_from_program_directory("usbZendro40.dll", "usbZendro40.dll"));
    /* nowhere for the loader to find one: not in the process, not on disk */
    ASSERT_EQ(GetModuleHandleA("Zendro40.DLL"), nullptr);
    char found[MAX_PATH];
    ASSERT_EQ(SearchPathA(nullptr, "Zendro40.DLL", nullptr, sizeof found, found, nullptr), 0u) << found;

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(scratch.path_of("usbZendro40.dll").c_str()), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        EXPECT_EQ(GetModuleHandleA("usbZendro40.dll"), nullptr) << "left half loaded";
    }
}

}
