// vorbereitung and the two exchanges on a real (pseudo-terminal) serial
// line: the probe and its messages, a box that is silent, late, partial or
// chattering, ports that cannot be had, and a second vorbereitung.
#include "serial_fixture.h"

#include <windows.h>

#include "import_patch.h"

namespace {

HANDLE (WINAPI* real_create_file)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
BOOL (WINAPI* real_close_handle)(HANDLE);
struct port_open {
    std::string name;
    DWORD access, share, how, flags;
    HANDLE handle;
};
std::vector<port_open> opens;
std::vector<HANDLE> closes;
std::string held_port;   // a port another program holds: Wine itself does not refuse a second open

HANDLE WINAPI watch_create_file(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD how,
                                DWORD flags, HANDLE tmpl)
{
    HANDLE h = INVALID_HANDLE_VALUE;
    if (held_port == name)
        SetLastError(ERROR_ACCESS_DENIED);
    else
        h = real_create_file(name, access, share, sa, how, flags, tmpl);
    opens.push_back({name, access, share, how, flags, h});
    return h;
}

BOOL WINAPI watch_close_handle(HANDLE h)
{
    closes.push_back(h);
    return real_close_handle(h);
}

class link_test : public serial_test {
protected:
    void SetUp() override
    {
        serial_test::SetUp();
        opens.clear();
        closes.clear();
        held_port.clear();
        real_create_file = reinterpret_cast<decltype(real_create_file)>(
            patch_import(drv.module, "KERNEL32.dll", "CreateFileA", reinterpret_cast<void*>(watch_create_file)));
        real_close_handle = reinterpret_cast<decltype(real_close_handle)>(
            patch_import(drv.module, "KERNEL32.dll", "CloseHandle", reinterpret_cast<void*>(watch_close_handle)));
        ASSERT_NE(real_create_file, nullptr);
        ASSERT_NE(real_close_handle, nullptr);
    }
};

TEST_F(link_test, probe_answered_opens_the_link_and_says_so)
{
    use_port("COM5", "1");
    drv.vorbereitung();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].name, "COM5");
    EXPECT_EQ(opens[0].access, static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE));
    EXPECT_EQ(opens[0].share, 0u);
    EXPECT_EQ(opens[0].how, static_cast<DWORD>(OPEN_EXISTING));
    EXPECT_EQ(opens[0].flags, 0u);
    EXPECT_TRUE(closes.empty());
    ASSERT_EQ(boxes.messages.size(), 1u);
    const caught_message& m = boxes.messages[0];
    EXPECT_EQ(m.caption, "Karvi 2.0");
    EXPECT_EQ(m.text, success_text);
    EXPECT_TRUE(m.ok_only);
    EXPECT_FALSE(m.has_owner);
    EXPECT_FALSE(m.has_icon);
    EXPECT_EQ(frames(), std::vector<std::string>{"C100"}) << "the probe switches every output off";
}

TEST_F(link_test, line_settings_of_the_prepared_port)
{
    prepare();
    HANDLE h = opens.at(0).handle;
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    ASSERT_TRUE(GetCommState(h, &dcb));
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
    COMMTIMEOUTS t = {};
    ASSERT_TRUE(GetCommTimeouts(h, &t));
    EXPECT_EQ(t.ReadIntervalTimeout, 5u);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 4u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 30u);
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 1u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 10u);
}

TEST_F(link_test, a_single_zero_byte_is_an_answer)
{
    sim_inputs(0x00);
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, success_text);
}

TEST_F(link_test, silent_box_closes_the_port_and_later_exchanges_send_nothing)
{
    sim_fault("silent 0");
    const DWORD start = GetTickCount();
    drv.vorbereitung();
    const DWORD waited = GetTickCount() - start;
    EXPECT_LT(waited, 3000u) << "bounded by the read time-out, with a lot of slack";
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, failure_text);
    EXPECT_EQ(boxes.messages[0].caption, "Karvi 2.0");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(closes, std::vector<HANDLE>{opens[0].handle});
    EXPECT_EQ(drv.ausgangzustand(), 0);

    sim_fault("none");
    sim_clear();
    EXPECT_EQ(drv.motor(1, 1), 131071);
    EXPECT_EQ(drv.sensor(0), 32767);
    EXPECT_EQ(sim_count(), 0) << "no port, nothing on the line";

    // a new vorbereitung opens and probes again
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(boxes.messages[1].text, success_text);
    EXPECT_EQ(frames(), std::vector<std::string>{"C100"});
}

TEST_F(link_test, ports_that_cannot_be_had_end_silently)
{
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"COM9", "no such port"},
        {"COM8", "opens, but is no serial port"},
        {"NUL", "a device that is no port"},
    };
    for (const auto& c : cases) {
        opens.clear();
        closes.clear();
        write_ini(test_driver_directory, std::string("[Port]\r\nName=") + c.name + "\r\n");
        drv.vorbereitung();
        EXPECT_TRUE(boxes.messages.empty()) << c.why;
        ASSERT_EQ(opens.size(), 1u) << c.why;
        if (opens[0].handle != INVALID_HANDLE_VALUE)
            EXPECT_EQ(closes, std::vector<HANDLE>{opens[0].handle}) << c.why << ": set-up failed, handle given back";
        EXPECT_EQ(drv.allesaus(), 131071) << c.why;
    }
    EXPECT_EQ(sim_count(), 0);
}

TEST_F(link_test, second_vorbereitung_on_a_port_held_keeps_the_link_as_it_is)
{
    prepare();
    drv.motor(2, 1);
    sim_clear();
    held_port = "COM5";   // on Windows the driver's own exclusive open refuses the second one
    use_port("COM5", "2");
    drv.vorbereitung();
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_TRUE(closes.empty());
    EXPECT_EQ(drv.ausgangzustand(), 0x0004);
    EXPECT_EQ(sim_count(), 0);
    // the link still works; the slave setting was refreshed all the same
    drv.allesaus();
    EXPECT_EQ(frames(), std::vector<std::string>{"C20000"});
}

TEST_F(link_test, second_vorbereitung_on_another_port_gives_the_first_back)
{
    prepare();
    ASSERT_EQ(opens.size(), 1u);
    use_port("COM7", "1");   // the same line under a second name
    drv.vorbereitung();
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1].name, "COM7");
    EXPECT_EQ(closes, std::vector<HANDLE>{opens[0].handle});
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, success_text);
    drv.unload();
    EXPECT_EQ(closes, (std::vector<HANDLE>{opens[0].handle, opens[1].handle})) << "unload closes the newest";
}

TEST_F(link_test, partial_replies_are_no_reply)
{
    prepare("2");
    sim_inputs(0x1234);
    sim_fault("partial 1 1");
    EXPECT_EQ(drv.allesaus(), 131071);
    EXPECT_EQ(drv.allesaus(), 0x1234);
    sim_analog(0, 800);
    sim_fault("partial 3 1");
    EXPECT_EQ(drv.sensor(0), 32767);
    EXPECT_EQ(drv.sensor(0), 200);
}

TEST_F(link_test, an_answer_that_comes_late_is_not_taken_for_the_next_one)
{
    prepare("2");
    sim_inputs(0x0101);
    sim_fault("late 150 1");
    EXPECT_EQ(drv.allesaus(), 131071);
    Sleep(300);           // the late answer is now queued at the driver's end
    sim_inputs(0x0202);
    EXPECT_EQ(drv.allesaus(), 0x0202);
    EXPECT_EQ(drv.allesaus(), 0x0202);

    sim_send("FFFF");     // chatter on the line between two commands
    Sleep(50);
    EXPECT_EQ(drv.allesaus(), 0x0202);
}

TEST_F(link_test, exchange_frames_byte_for_byte)
{
    prepare("2");
    drv.motor(1, 1);
    drv.motor(3, 2);
    drv.motor(5, 1);
    drv.motor(8, 2);
    sim_clear();
    ASSERT_EQ(drv.ausgangzustand(), 0x8121);
    drv.allesaus();
    drv.motor(1, 1);
    drv.sensor(0);
    drv.sensor(5);
    drv.sensor(-1);
    EXPECT_EQ(frames(), (std::vector<std::string>{"C20000", "C20100", "C60100", "CA0100", "CA0100"}));
}

TEST_F(link_test, analog_values_above_1023_are_1023)
{
    prepare("1");
    const struct {
        unsigned value;
        int32_t reading;
    } cases[] = {{291, 72}, {1023, 255}, {1024, 255}, {0xFFFF, 255}, {0, 0}};
    for (const auto& c : cases) {
        sim_analog(1, c.value);
        EXPECT_EQ(drv.sensor(1), c.reading) << c.value;
    }
}

TEST_F(link_test, pulled_cable_gives_no_reply_and_no_crash)
{
    prepare("1");
    sim_hangup();
    EXPECT_EQ(drv.allesaus(), 131071);
    EXPECT_EQ(drv.schalter(1), 0);
    EXPECT_EQ(drv.sensor(0), 32767);
    EXPECT_EQ(drv.gib_fehler(), 0);
}

}
