// comZendro.dll as the host's loader sees it: the export table, the version
// resource, what load and unload do, and the answers before any
// vorbereitung.
#include "serial_fixture.h"

#include <windows.h>


namespace {

// MAKEINTRESOURCEA puts the number where GetProcAddress expects a name pointer, so the lookup goes
// by ordinal. It must give the same address as the fixture's table holds at that index.
TEST_F(serial_test, exports_by_name_are_the_ordinals_1_to_12)
{
    for (int ordinal = 1; ordinal <= 12; ++ordinal)
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(drv.module, MAKEINTRESOURCEA(ordinal))), drv.exports[ordinal])
            << export_names[ordinal];
    // A stdcall function with eight bytes of arguments is decorated this way, and a host asking
    // for the plain name would not find it. Neither decorated form may be exported.
    EXPECT_EQ(GetProcAddress(drv.module, "pause@8"), nullptr);
    EXPECT_EQ(GetProcAddress(drv.module, "_pause@8"), nullptr);
}

// The block name is the language and code page in hex: 0407, and 04E4 for 1252, the pair the
// Translation entry is checked for below. An absent string comes back as "<missing>", so it can't
// pass for one that is present but empty, such as LegalTrademarks.
std::string version_string(const std::vector<char>& info, const char* name)
{
    char* value = nullptr;
    UINT size = 0;
    std::string path = std::string("\\StringFileInfo\\040704E4\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &size))
        return "<missing>";
    // The length stops at the first zero or at size, whichever comes first, and a size of 0 leaves
    // value unread.
    return std::string(value, size ? strnlen(value, size) : 0);
}

TEST_F(serial_test, version_resource)
{
    char path[MAX_PATH];
    GetModuleFileNameA(drv.module, path, MAX_PATH);
    DWORD ignored;
    std::vector<char> info(GetFileVersionInfoSizeA(path, &ignored));
    // The size query answers 0 when there is no version resource, and the buffer is then empty.
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, static_cast<DWORD>(info.size()), info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &size));
    // Each DWORD packs two 16-bit numbers, high half first: 0x00010003 is 1.3 and 0x00000003 is
    // 0.3, so the binary version is 1.3.0.3. The FileVersion string is stored separately and
    // checked on its own.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010003u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000003u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010003u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000003u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    EXPECT_EQ(version_string(info, "FileVersion"), "1.3.0.32");
    EXPECT_EQ(version_string(info, "ProductVersion"), "1.3");
    EXPECT_EQ(version_string(info, "InternalName"), "comZendro");
    EXPECT_EQ(version_string(info, "OriginalFilename"), "comZendro.DLL");
    EXPECT_EQ(version_string(info, "LegalTrademarks"), "");

    struct { WORD language, code_page; }* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size));
    EXPECT_EQ(translation->language, 0x0407);
    EXPECT_EQ(translation->code_page, 1252);
}

TEST_F(serial_test, before_any_vorbereitung_nothing_is_sent_and_exchanges_get_no_reply)
{
    EXPECT_EQ(drv.ausgangzustand(), 0);
    EXPECT_EQ(drv.allesaus(), 131071);
    EXPECT_EQ(drv.motor(1, 1), 131071);
    EXPECT_EQ(drv.ausgangzustand(), 1);       // the word changes all the same
    EXPECT_EQ(drv.schalter(1), 0);
    EXPECT_EQ(drv.sensor(0), 32767);
    EXPECT_EQ(drv.poti(1), 32767);
    EXPECT_EQ(drv.gib_fehler(), 0);
    drv.pause(0);
    EXPECT_EQ(sim_count(), 0);
    EXPECT_TRUE(boxes.messages.empty());
}

/* the handles of the opens that succeeded, in order */
std::vector<HANDLE> opened()
{
    std::vector<HANDLE> h;
    for (const watched_open& o : port_opens())
        if (o.handle != INVALID_HANDLE_VALUE)
            h.push_back(o.handle);
    return h;
}

TEST_F(serial_test, load_and_unload_alone_open_close_and_send_nothing)
{
    drv.unload();
    EXPECT_TRUE(port_opens().empty());
    EXPECT_TRUE(port_closes().empty());
    EXPECT_EQ(sim_count(), 0);
}

TEST_F(serial_test, unload_closes_the_prepared_port_and_sends_nothing)
{
    prepare();
    drv.motor(1, 1);
    // Clears the frames of the probe and of motor, so that the count below covers the unload
    // alone.
    sim_clear();
    // Without this, two empty lists would compare equal below.
    ASSERT_EQ(opened().size(), 1u);
    drv.unload();
    EXPECT_EQ(closed_handles(), opened());
    EXPECT_EQ(sim_count(), 0) << "outputs stay as they are at unload";
    // and the port can be had again by the next load
    load_driver();
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, success_text);
}

TEST_F(serial_test, unload_after_a_failed_probe_closes_nothing_more)
{
    sim_fault("silent 0");
    drv.vorbereitung();
    ASSERT_EQ(opened().size(), 1u);
    ASSERT_EQ(closed_handles(), opened()) << "the failed probe closes the port";
    drv.unload();
    // Still the one close made by the probe: unload must not close the same handle again.
    EXPECT_EQ(port_closes().size(), 1u);
}

TEST_F(serial_test, schalter_answers_in_al_as_one_or_zero)
{
    prepare();
    sim_inputs(0x01);
    // Called through the thunk to see the whole of EAX. Only the low byte is compared, since the
    // answer is in AL and the upper bits are not part of it.
    host_call_frame frame = {};
    frame.fn = drv.exports[7];
    frame.eax_in = 1;
    const uint32_t eax = host_call_thunk(&frame);
    EXPECT_EQ(eax & 0xFF, 1u);
    sim_inputs(0x00);
    EXPECT_EQ(drv.schalter(1), 0);
}

}
