// vorbereitung and the two exchanges on a real (pseudo-terminal) serial
// line: the probe and its messages, a box that is silent, late, partial or
// chattering, ports that cannot be had, and a second vorbereitung.
#include "serial_fixture.h"

#include <windows.h>

#include "import_patch.h"
#include "port_watch.h"

namespace {

const std::vector<watched_open>& opens = port_opens();

// What the port reports to GetCommState, and the DCB the driver sets: a
// port left by another program with every data-path setting that eats
// bytes, and with handshake settings the driver must leave alone.
BOOL (WINAPI* real_get_comm_state)(HANDLE, LPDCB);
bool dirty_port;
std::vector<DCB> states_set;

BOOL WINAPI fake_get_comm_state(HANDLE h, LPDCB dcb)
{
    if (!real_get_comm_state(h, dcb))
        return FALSE;
    if (dirty_port) {
        dcb->BaudRate = 1200;
        dcb->ByteSize = 7;
        dcb->Parity = EVENPARITY;
        dcb->StopBits = TWOSTOPBITS;
        dcb->fBinary = FALSE;
        dcb->fParity = TRUE;
        dcb->fNull = TRUE;
        dcb->fOutX = TRUE;
        dcb->fInX = TRUE;
        dcb->fErrorChar = TRUE;
        dcb->fAbortOnError = TRUE;
        dcb->fDsrSensitivity = TRUE;
        dcb->fOutxCtsFlow = TRUE;
        dcb->fOutxDsrFlow = TRUE;
        dcb->fDtrControl = DTR_CONTROL_HANDSHAKE;
        dcb->fRtsControl = RTS_CONTROL_TOGGLE;
        dcb->fTXContinueOnXoff = TRUE;
        dcb->XonChar = 0x21;
        dcb->XoffChar = 0x23;
        dcb->ErrorChar = 0x3F;
        dcb->XonLim = 7;
        dcb->XoffLim = 9;
    }
    return TRUE;
}

// The DCB is only recorded: the pseudo-terminal keeps the settings it has,
// so that hardware flow control on it cannot hold the probe up.
BOOL WINAPI record_set_comm_state(HANDLE, LPDCB dcb)
{
    states_set.push_back(*dcb);
    return TRUE;
}

// The driver's writes, reads and status queries, watched through its
// imports: what went to which handle, in order, and a fault for the next
// call where a case asks for one (the call then fails with that error and
// does nothing, or a write ends at its time-out with nothing sent).
struct port_call {
    char what;              // 'w' write, 'r' read, 's' status query
    HANDLE handle;
    std::string bytes;      // a write's request, as upper-case hex
};
std::vector<port_call> port_calls;
enum class call_fault { none, fails, nothing_sent };
call_fault next_write_fault, next_read_fault, status_fault;
DWORD fault_error;

BOOL (WINAPI* real_write_file)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
BOOL (WINAPI* real_read_file)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
BOOL (WINAPI* real_clear_comm_error)(HANDLE, LPDWORD, LPCOMSTAT);

std::string hex(const void* data, DWORD size)
{
    std::string h;
    char two[3];
    for (DWORD i = 0; i < size; ++i) {
        snprintf(two, sizeof two, "%02X", static_cast<const BYTE*>(data)[i]);
        h += two;
    }
    return h;
}

BOOL fail_call(LPDWORD count)
{
    if (count)
        *count = 0;
    SetLastError(fault_error);
    return FALSE;
}

BOOL WINAPI watch_write_file(HANDLE h, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    port_calls.push_back({'w', h, hex(data, size)});
    const call_fault fault = next_write_fault;
    next_write_fault = call_fault::none;
    if (fault == call_fault::fails)
        return fail_call(written);
    if (fault == call_fault::nothing_sent) {
        *written = 0;
        return TRUE;
    }
    return real_write_file(h, data, size, written, overlapped);
}

BOOL WINAPI watch_read_file(HANDLE h, LPVOID data, DWORD size, LPDWORD read, LPOVERLAPPED overlapped)
{
    port_calls.push_back({'r', h, ""});
    const call_fault fault = next_read_fault;
    next_read_fault = call_fault::none;
    if (fault == call_fault::fails)
        return fail_call(read);
    return real_read_file(h, data, size, read, overlapped);
}

BOOL WINAPI watch_clear_comm_error(HANDLE h, LPDWORD errors, LPCOMSTAT status)
{
    port_calls.push_back({'s', h, ""});
    if (status_fault == call_fault::fails)
        return fail_call(nullptr);
    return real_clear_comm_error(h, errors, status);
}

// the calls on one handle, as "w:C100", "r", "s"
std::vector<std::string> calls_on(HANDLE h)
{
    std::vector<std::string> calls;
    for (const port_call& c : port_calls)
        if (c.handle == h)
            calls.push_back(c.what == 'w' ? "w:" + c.bytes : std::string(1, c.what));
    return calls;
}

class link_test : public serial_test {
protected:
    void SetUp() override
    {
        dirty_port = false;
        states_set.clear();
        port_calls.clear();
        next_write_fault = next_read_fault = status_fault = call_fault::none;
        serial_test::SetUp();
    }

    void after_load() override
    {
        real_write_file = reinterpret_cast<decltype(real_write_file)>(
            patch_import(drv.module, "KERNEL32.dll", "WriteFile", reinterpret_cast<void*>(watch_write_file)));
        real_read_file = reinterpret_cast<decltype(real_read_file)>(
            patch_import(drv.module, "KERNEL32.dll", "ReadFile", reinterpret_cast<void*>(watch_read_file)));
        real_clear_comm_error = reinterpret_cast<decltype(real_clear_comm_error)>(patch_import(
            drv.module, "KERNEL32.dll", "ClearCommError", reinterpret_cast<void*>(watch_clear_comm_error)));
        ASSERT_TRUE(real_write_file && real_read_file && real_clear_comm_error);
    }

    // the handle the driver holds: the latest one it opened
    static HANDLE held_handle()
    {
        return opens.empty() ? INVALID_HANDLE_VALUE : opens.back().handle;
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
    EXPECT_TRUE(port_closes().empty());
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
    EXPECT_EQ(t.ReadIntervalTimeout, 20u) << "one USB-serial adapter latency period and a margin";
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 4u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 30u);
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 1u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 10u);
}

// A port left behind by another program with settings that eat bytes:
// the driver clears every one of them and leaves the handshake as it is.
TEST_F(link_test, the_data_path_passes_every_byte_and_the_handshake_stays)
{
    real_get_comm_state = reinterpret_cast<decltype(real_get_comm_state)>(
        patch_import(drv.module, "KERNEL32.dll", "GetCommState", reinterpret_cast<void*>(fake_get_comm_state)));
    ASSERT_NE(real_get_comm_state, nullptr);
    ASSERT_NE(patch_import(drv.module, "KERNEL32.dll", "SetCommState", reinterpret_cast<void*>(record_set_comm_state)),
              nullptr);
    dirty_port = true;
    prepare();
    ASSERT_EQ(states_set.size(), 1u);
    const DCB& d = states_set[0];
    EXPECT_EQ(d.DCBlength, sizeof(DCB));
    // the line
    EXPECT_EQ(d.BaudRate, 9600u);
    EXPECT_EQ(d.ByteSize, 8);
    EXPECT_EQ(d.Parity, NOPARITY);
    EXPECT_EQ(d.StopBits, ONESTOPBIT);
    // the data path
    EXPECT_EQ(d.fBinary, 1u);
    EXPECT_EQ(d.fParity, 0u);
    EXPECT_EQ(d.fNull, 0u) << "would drop the 0x00 of a box with every input open";
    EXPECT_EQ(d.fOutX, 0u);
    EXPECT_EQ(d.fInX, 0u) << "would swallow 0x11 and 0x13";
    EXPECT_EQ(d.fErrorChar, 0u);
    EXPECT_EQ(d.fAbortOnError, 0u);
    EXPECT_EQ(d.fDsrSensitivity, 0u);
    // the handshake and what no longer matters, as the port had them
    EXPECT_EQ(d.fOutxCtsFlow, 1u);
    EXPECT_EQ(d.fOutxDsrFlow, 1u);
    EXPECT_EQ(d.fDtrControl, static_cast<DWORD>(DTR_CONTROL_HANDSHAKE));
    EXPECT_EQ(d.fRtsControl, static_cast<DWORD>(RTS_CONTROL_TOGGLE));
    EXPECT_EQ(d.fTXContinueOnXoff, 1u);
    EXPECT_EQ(d.XonChar, 0x21);
    EXPECT_EQ(d.XoffChar, 0x23);
    EXPECT_EQ(d.ErrorChar, 0x3F);
    EXPECT_EQ(d.XonLim, 7);
    EXPECT_EQ(d.XoffLim, 9);
}

// Through a USB-serial adapter numbered COM10 or above: the setting names
// the port, it is opened by its device path, and it is the port held.
TEST_F(link_test, ports_above_com9_open_by_their_device_path)
{
    redirect_port("COM12", "COM5");   // the simulated box stands behind COM12 here
    write_ini(test_driver_directory, "[Port]\r\nName=COM12 ; Kommentar\r\n");
    drv.vorbereitung();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].name, "\\\\.\\COM12");
    EXPECT_EQ(opens[0].share, 0u);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, success_text);
    EXPECT_EQ(frames(), std::vector<std::string>{"C100"});
    // COM012 is the same port: the link stays as it is
    sim_clear();
    write_ini(test_driver_directory, "[Port]\r\nName=com012\r\n");
    drv.vorbereitung();
    EXPECT_EQ(opens.size(), 1u);
    EXPECT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(sim_count(), 0);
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
    EXPECT_EQ(boxes.messages[0].text, no_reply_message());
    EXPECT_EQ(boxes.messages[0].caption, "Karvi 2.0");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(closed_handles(), std::vector<HANDLE>{opens[0].handle});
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

// Each says why in one message (its words: serial_start_failure_test.cpp)
// and leaves no port held.
TEST_F(link_test, ports_that_cannot_be_had_say_why_and_hold_nothing)
{
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"COM9", "no such port"},
        {"COM8", "opens, but is no serial port"},
        {"NUL", "a device that is no port"},
        {"COM5", "held by another program"},
        {"COM13", "no such port above COM9"},
    };
    for (const auto& c : cases) {
        port_watch_reset();
        hold_port("COM5");   // another program has it
        write_ini(test_driver_directory, std::string("[Port]\r\nName=") + c.name + "\r\n");
        boxes.messages.clear();
        drv.vorbereitung();
        ASSERT_EQ(boxes.messages.size(), 1u) << c.why;
        EXPECT_TRUE(is_failure_message(boxes.messages[0].text)) << c.why << ": " << describe_messages();
        ASSERT_EQ(opens.size(), 1u) << c.why;
        if (opens[0].handle != INVALID_HANDLE_VALUE)
            EXPECT_EQ(closed_handles(), std::vector<HANDLE>{opens[0].handle})
                << c.why << ": set-up failed, handle given back";
        EXPECT_EQ(drv.allesaus(), 131071) << c.why;
    }
    EXPECT_EQ(sim_count(), 0);
}

// The port the open link holds, named again (in any case): Windows would
// refuse the second exclusive open, and the driver does not even ask, so
// the link stays as it is on a port driver that would allow it too.
TEST_F(link_test, second_vorbereitung_on_the_port_held_keeps_the_link_as_it_is)
{
    prepare();
    drv.motor(2, 1);
    for (const char* name : {"COM5", "com5", "Com5 ; Kommentar", "COM5:"}) {
        SCOPED_TRACE(name);
        sim_clear();
        port_watch_reset();
        write_ini(test_driver_directory, std::string("[Port]\r\nName=") + name + "\r\n[Konfiguration]\r\nSlave=2\r\n");
        drv.vorbereitung();
        EXPECT_TRUE(boxes.messages.empty());
        EXPECT_TRUE(opens.empty()) << "a second open of the port held";
        EXPECT_TRUE(port_closes().empty());
        EXPECT_EQ(drv.ausgangzustand(), 0x0004);
        EXPECT_EQ(sim_count(), 0);
        // the link still works; the slave setting was refreshed all the same
        drv.allesaus();
        EXPECT_EQ(frames(), std::vector<std::string>{"C20000"});
        use_port("COM5", "1");
        drv.vorbereitung();
        drv.allesaus();
        drv.motor(2, 1);
    }
}

// After a failed probe no port is held, and the same name opens again;
// after a switch to another port, the first name is a port like any other.
TEST_F(link_test, the_port_held_is_the_one_of_the_last_answered_probe)
{
    sim_fault("silent 1");
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, no_reply_message());
    drv.vorbereitung();
    ASSERT_EQ(opens.size(), 2u) << "nothing held after the failed probe";
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(boxes.messages[1].text, success_text);

    use_port("COM7", "1");
    drv.vorbereitung();
    ASSERT_EQ(opens.size(), 3u);
    EXPECT_EQ(opens[2].name, "COM7");
    use_port("COM5", "1");
    drv.vorbereitung();
    ASSERT_EQ(opens.size(), 4u) << "COM5 is given up: a new probe on it";
    EXPECT_EQ(opens[3].name, "COM5");
    ASSERT_EQ(boxes.messages.size(), 4u);
    EXPECT_EQ(boxes.messages[3].text, success_text);
    EXPECT_EQ(closed_handles(), (std::vector<HANDLE>{opens[0].handle, opens[1].handle, opens[2].handle}));
}

// The rig's own check: what the driver's imports of CreateFileA and
// CloseHandle now do. A second exclusive open of the port a handle holds
// is refused as on Windows, under any spelling; a COM port the prefix does
// not simulate is not there; the port comes free when its handle closes.
TEST_F(link_test, the_port_watch_behaves_as_windows)
{
    typedef HANDLE (WINAPI* create_fn)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    typedef BOOL (WINAPI* close_fn)(HANDLE);
    // the driver's two import slots, read by patching them and back
    const auto slot = [&](const char* function) {
        void* current = patch_import(drv.module, "KERNEL32.dll", function, nullptr);
        patch_import(drv.module, "KERNEL32.dll", function, current);
        return current;
    };
    const create_fn create = reinterpret_cast<create_fn>(slot("CreateFileA"));
    const close_fn close = reinterpret_cast<close_fn>(slot("CloseHandle"));
    ASSERT_TRUE(create && close);

    const auto open = [&](const char* name, DWORD* error) {
        SetLastError(0);
        const HANDLE h = create(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        *error = GetLastError();
        return h;
    };
    DWORD error = 0;
    const HANDLE first = open("COM5", &error);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(port_held("COM5"));
    for (const char* name : {"COM5", "com5", "\\\\.\\COM5", "COM5:"}) {
        EXPECT_EQ(open(name, &error), INVALID_HANDLE_VALUE) << name;
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << name;
    }
    for (const char* name : {"COM1", "COM2", "\\\\.\\COM12", "COM9", "LPT1", "aux"}) {
        EXPECT_EQ(open(name, &error), INVALID_HANDLE_VALUE) << name;
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << name << ": never a device of this machine";
    }
    close(first);
    EXPECT_FALSE(port_held("COM5"));
    const HANDLE again = open("\\\\.\\COM5", &error);
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << "free again once its handle is closed";
    close(again);
    EXPECT_EQ(opened_names(), (std::vector<std::string>{"COM5", "COM5", "com5", "\\\\.\\COM5", "COM5:", "COM1",
                                                        "COM2", "\\\\.\\COM12", "COM9", "LPT1", "aux",
                                                        "\\\\.\\COM5"}));
    ASSERT_EQ(port_closes().size(), 2u);
    EXPECT_EQ(port_closes()[0].name, "COM5");
    EXPECT_EQ(port_closes()[1].name, "\\\\.\\COM5");
}

TEST_F(link_test, second_vorbereitung_on_another_port_gives_the_first_back)
{
    prepare();
    ASSERT_EQ(opens.size(), 1u);
    use_port("COM7", "1");   // the same line under a second name
    drv.vorbereitung();
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1].name, "COM7");
    EXPECT_EQ(closed_handles(), std::vector<HANDLE>{opens[0].handle});
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, success_text);
    drv.unload();
    EXPECT_EQ(closed_handles(), (std::vector<HANDLE>{opens[0].handle, opens[1].handle})) << "unload closes the newest";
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
    ASSERT_TRUE(sim_drain());   // the late answer is now queued at the driver's end
    sim_inputs(0x0202);
    EXPECT_EQ(drv.allesaus(), 0x0202);
    EXPECT_EQ(drv.allesaus(), 0x0202);

    ASSERT_TRUE(sim_send("FFFF"));   // chatter on the line between two commands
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

namespace {

const int32_t no_reply = 131071;

// The adapter pulled and plugged in again: the simulator hangs its line up
// and plugs a new pty in behind the same port name. The host's next
// vorbereitung finds the box again, as on a first call, whether or not an
// exchange on the dead handle came first.
TEST_F(link_test, a_line_pulled_and_plugged_in_again_starts_at_the_next_vorbereitung)
{
    const struct {
        const char* slave;
        bool exchange_before;
        const char* probe;
        int32_t reading;
    } cases[] = {
        {"1", false, "C100", 0x5A},
        {"2", true, "C20000", 0x125A},
        {"1", true, "C100", 0x5A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("slave ") + c.slave + (c.exchange_before ? ", an exchange before" : ""));
        sim_reset();
        prepare(c.slave);
        const HANDLE old = opens.back().handle;
        drv.motor(2, 1);
        std::string line_before, line_after;
        ASSERT_TRUE(sim_line(line_before));
        ASSERT_TRUE(sim_hangup());
        port_calls.clear();
        if (c.exchange_before) {
            EXPECT_EQ(drv.allesaus(), no_reply);
            // allesaus: every output off, in the frame of the setting
            EXPECT_EQ(calls_on(old), std::vector<std::string>{std::string("w:") + c.probe})
                << "a failed write is not followed by a read";
        }
        ASSERT_TRUE(sim_line_up());
        ASSERT_TRUE(sim_line(line_after));
        EXPECT_NE(line_after, line_before) << "a new pty behind the same name";
        sim_inputs(0x125A);
        sim_analog(0, 400);

        port_watch_reset();
        sim_clear();
        drv.vorbereitung();
        ASSERT_EQ(boxes.messages.size(), 1u) << describe_messages();
        EXPECT_EQ(boxes.messages[0].text, success_text);
        ASSERT_EQ(port_closes().size(), 1u);
        EXPECT_EQ(port_closes()[0].handle, old) << "the dead handle given back";
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_EQ(opens[0].name, "COM5");
        EXPECT_NE(opens[0].handle, INVALID_HANDLE_VALUE);
        EXPECT_LT(port_closes()[0].order, opens[0].order) << "the dead handle is closed before the new open";
        EXPECT_EQ(frames(), std::vector<std::string>{c.probe}) << "the probe switches every output off";
        EXPECT_EQ(drv.ausgangzustand(), 0);
        EXPECT_EQ(drv.allesaus(), c.reading);
        EXPECT_EQ(drv.sensor(0), 100);

        // the link is held again: the next vorbereitung keeps it
        boxes.messages.clear();
        port_watch_reset();
        drv.vorbereitung();
        EXPECT_TRUE(opens.empty());
        EXPECT_TRUE(boxes.messages.empty());
    }
}

// What loses the link: a write or read that fails. A time-out in any of
// its forms does not. A lost link is opened and probed again at the next
// vorbereitung; a link that is not lost is kept as it is.
TEST_F(link_test, failed_calls_lose_the_link_and_time_outs_do_not)
{
    const struct {
        const char* name;
        call_fault write, read;
        DWORD error;
        bool silent;
        bool lost;
    } cases[] = {
        {"write fails, adapter gone (error 31)", call_fault::fails, call_fault::none, ERROR_GEN_FAILURE, false, true},
        {"write fails, line gone (error 21)", call_fault::fails, call_fault::none, ERROR_NOT_READY, false, true},
        {"read fails (error 31)", call_fault::none, call_fault::fails, ERROR_GEN_FAILURE, false, true},
        {"write ends at its time-out, nothing sent", call_fault::nothing_sent, call_fault::none, 0, false, false},
        {"write ends with ERROR_SEM_TIMEOUT", call_fault::fails, call_fault::none, ERROR_SEM_TIMEOUT, false, false},
        {"read ends with ERROR_SEM_TIMEOUT", call_fault::none, call_fault::fails, ERROR_SEM_TIMEOUT, false, false},
        {"the box does not answer", call_fault::none, call_fault::none, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.messages.clear();
        prepare("1");
        const HANDLE h = opens.back().handle;
        port_calls.clear();
        next_write_fault = c.write;
        next_read_fault = c.read;
        fault_error = c.error;
        if (c.silent)
            sim_fault("silent 1");
        EXPECT_EQ(drv.motor(1, 1), no_reply);
        const bool write_failed = c.write == call_fault::fails && c.error != ERROR_SEM_TIMEOUT;
        const std::vector<std::string> expected_calls =
            write_failed ? std::vector<std::string>{"w:C101"} : std::vector<std::string>{"w:C101", "r"};
        EXPECT_EQ(calls_on(h), expected_calls);
        sim_fault("none");
        ASSERT_TRUE(sim_drain());

        port_watch_reset();
        sim_clear();
        drv.vorbereitung();
        if (c.lost) {
            EXPECT_EQ(closed_handles(), std::vector<HANDLE>{h});
            ASSERT_EQ(opens.size(), 1u);
            EXPECT_LT(port_closes()[0].order, opens[0].order);
            ASSERT_EQ(boxes.messages.size(), 1u);
            EXPECT_EQ(boxes.messages[0].text, success_text);
            EXPECT_EQ(frames(), std::vector<std::string>{"C100"});
        } else {
            EXPECT_TRUE(opens.empty());
            EXPECT_TRUE(port_closes().empty());
            EXPECT_TRUE(boxes.messages.empty());
            EXPECT_EQ(sim_count(), 0);
        }
    }
}

// A write or read that failed once on a handle that is still alive, then
// an exchange that goes through: the link is held again, and vorbereitung
// keeps it (Windows would refuse a second open of it anyway).
TEST_F(link_test, a_clean_exchange_after_a_failed_call_holds_the_link_again)
{
    for (const bool write_fails : {true, false}) {
        SCOPED_TRACE(write_fails ? "write failed" : "read failed");
        boxes.messages.clear();
        prepare("1");
        const HANDLE h = opens.back().handle;
        sim_inputs(0x21);
        fault_error = ERROR_GEN_FAILURE;
        (write_fails ? next_write_fault : next_read_fault) = call_fault::fails;
        EXPECT_EQ(drv.allesaus(), no_reply);
        ASSERT_TRUE(sim_drain());
        EXPECT_EQ(drv.allesaus(), 0x21);
        port_watch_reset();
        drv.vorbereitung();
        EXPECT_TRUE(opens.empty()) << "a second open of the port held";
        EXPECT_TRUE(port_closes().empty());
        EXPECT_TRUE(boxes.messages.empty());
        EXPECT_EQ(drv.allesaus(), 0x21) << "the same handle still works";
        EXPECT_EQ(opens.size(), 0u);
        (void)h;
    }
}

// A port driver that fails the status query on a live handle, as some
// virtual COM drivers do: every vorbereitung is a fresh start with its
// probe and its message, as before the link held its port.
TEST_F(link_test, a_status_query_failing_on_a_live_handle_gives_a_fresh_start)
{
    prepare("1");
    status_fault = call_fault::fails;
    fault_error = ERROR_INVALID_FUNCTION;
    for (int round = 0; round < 2; ++round) {
        const HANDLE h = opens.back().handle;
        port_watch_reset();
        sim_clear();
        boxes.messages.clear();
        drv.vorbereitung();
        EXPECT_EQ(closed_handles(), std::vector<HANDLE>{h});
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_NE(opens[0].handle, INVALID_HANDLE_VALUE);
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0].text, success_text);
        EXPECT_EQ(frames(), std::vector<std::string>{"C100"});
    }
}

// A teacher changes the port in comZendro.INI while Karvi runs: the box
// on the port given up gets one frame with every output off, in the frame
// of the setting its link was prepared with, and its port is closed,
// whatever the new port's probe gives; nothing is read from it. The old
// box is the simulated one on COM5, the new one a second simulated box
// plugged in behind COM7.
TEST_F(link_test, a_port_given_up_for_another_is_switched_off_first)
{
    const struct {
        const char* old_slave;
        const char* new_slave;
        bool new_silent;
        const char* switch_off;
        const char* probe;
    } cases[] = {
        {"1", "1", false, "C100", "C100"},
        {"2", "1", false, "C20000", "C100"},
        {"2", "2", true, "C20000", "C20000"},
        {"1", "2", true, "C100", "C20000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("Slave=") + c.old_slave + " to Slave=" + c.new_slave +
                     (c.new_silent ? ", the new box silent" : ""));
        reload();
        boxes.messages.clear();
        prepare(c.old_slave);
        const HANDLE old = opens.back().handle;
        drv.motor(1, 1);
        if (c.old_slave[0] == '2')
            drv.motor(5, 2);
        ASSERT_NE(sim_outputs(), 0);
        ASSERT_TRUE(sim_second_up());
        ASSERT_TRUE(sim_command(c.new_slave[0] == '2' ? "second slave on" : "second slave off", nullptr, 0));
        ASSERT_TRUE(sim_command(c.new_silent ? "second fault silent 0" : "second inputs 2A", nullptr, 0));
        port_calls.clear();
        port_watch_reset();
        sim_clear();
        boxes.messages.clear();
        use_port("COM7", c.new_slave);
        drv.vorbereitung();

        EXPECT_EQ(frames(), std::vector<std::string>{c.switch_off}) << "the old box's last frame";
        EXPECT_EQ(sim_outputs(), 0) << "every output of the old box off";
        EXPECT_EQ(calls_on(old), std::vector<std::string>{std::string("w:") + c.switch_off})
            << "one frame, nothing read back";
        std::vector<std::string> second_frames;
        ASSERT_TRUE(sim_second_frames(second_frames));
        EXPECT_EQ(second_frames, std::vector<std::string>{c.probe}) << "the new box gets its probe";
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_EQ(opens[0].name, "COM7");
        ASSERT_FALSE(port_calls.empty());
        EXPECT_EQ(port_calls[0].handle, old) << "the old box is switched off before the probe";
        ASSERT_FALSE(port_closes().empty());
        EXPECT_EQ(port_closes()[0].handle, old);
        EXPECT_EQ(closed_handles().size(), c.new_silent ? 2u : 1u);
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0].text, c.new_silent ? no_reply_message("COM7") : std::string(success_text));
        if (!c.new_silent)
            EXPECT_EQ(drv.allesaus() & 0xFF, 0x2A) << "the new box is the one read";
        ASSERT_TRUE(sim_second_down());
    }
    // nothing at unload
    reload();
    boxes.messages.clear();
    prepare("1");
    drv.motor(1, 1);
    port_calls.clear();
    drv.unload();
    EXPECT_TRUE(port_calls.empty());
    EXPECT_EQ(sim_outputs(), 0x0001) << "the outputs stay as they were";
}

// Prepared with Slave=1, then the setting changed to Slave=2 on the same
// port: the commands after it drive the slave box too, so the port given
// up gets the master-plus-slave switch-off frame.
TEST_F(link_test, a_link_that_drove_the_slave_box_switches_it_off_too)
{
    prepare("1");
    const HANDLE old = opens.back().handle;
    use_port("COM5", "2");
    drv.vorbereitung();
    EXPECT_TRUE(boxes.messages.empty()) << "the link held is kept";
    drv.motor(5, 1);
    port_calls.clear();
    use_port("COM7", "1");
    drv.vorbereitung();
    EXPECT_EQ(calls_on(old), std::vector<std::string>{"w:C20000"});
}

// A lost link gets no switch-off frame: its calls fail anyway.
TEST_F(link_test, a_lost_link_given_up_for_another_port_gets_no_frame)
{
    prepare("1");
    const HANDLE old = opens.back().handle;
    drv.motor(1, 1);
    ASSERT_TRUE(sim_hangup());
    EXPECT_EQ(drv.allesaus(), no_reply);
    ASSERT_TRUE(sim_line_up());
    port_calls.clear();
    port_watch_reset();
    use_port("COM7", "1");
    drv.vorbereitung();
    EXPECT_TRUE(calls_on(old).empty());
    EXPECT_EQ(closed_handles(), std::vector<HANDLE>{old});
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, success_text);
}

}
