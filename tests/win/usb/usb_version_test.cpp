/*
 * The USB driver's version resource, as Windows Explorer and an installer
 * read it: the fixed part and the German string table, byte for byte in
 * code page 1252.
 */
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "program_folder.h"

namespace {

// Before each test the fixture reads the DLL's whole version resource into a buffer, and each test
// looks up its own block there with VerQueryValueA. The pointers that come back point into that
// buffer, so nothing is freed and they hold only while info is neither resized nor destroyed. A
// failed assertion in SetUp keeps the test body from running, so no query meets an empty buffer.
class usb_version : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string file = program_file("usbZendro40.dll");
        const char* path = file.c_str();
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
        ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
        info.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));
    }

    std::vector<char> info;
};

TEST_F(usb_version, fixed_part_is_4_0_0_1_of_a_dll)
{
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit numbers, high half first: 0x00040000 is 4 and 0, 0x00000001 is 0
    // and 1, together 4.0.0.1.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00040000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00040000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(usb_version, translation_is_german_code_page_1252)
{
    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    // Four bytes are exactly one pair of WORDs, language then code page, so a second translation
    // would fail here.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0407);
    EXPECT_EQ(translation[1], 1252);
}

struct string_case {
    const char* name;
    const char* value;
};

const string_case string_cases[] = {
    {"FileVersion", "4.0.0.1"},
    {"ProductVersion", "4.0.0.0"},
    {"FileDescription", "Betrieb von TAURA Interfaces unter Karvi"},
    {"InternalName", "usbZendro40"},
    {"ProductName", "usbZendro40.DLL"},
    {"Comments", "Zendro40.DLL ist zus\xE4tzlich erforderlich"},
    {"LegalTrademarks", ""},
    {"OriginalFilename", ""},
};

TEST_F(usb_version, string_table_says_what_the_driver_is)
{
    for (const string_case& c : string_cases) {
        SCOPED_TRACE(c.name);
        // The block's name is the translation pair in hex: 0407 is the language and 04E4 is 1252.
        const std::string query = std::string("\\StringFileInfo\\040704E4\\") + c.name;
        char* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
        // The length may count the terminating null, so strnlen cuts there and never reads past
        // the value. A zero length gives an empty string, which the entries with "" expect.
        const std::string got = value && length ? std::string(value, strnlen(value, length)) : std::string();
        EXPECT_EQ(got, c.value);
    }
}

}
