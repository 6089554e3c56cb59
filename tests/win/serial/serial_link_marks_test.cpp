// The two marks the link keeps about its port: that it is lost (a write or
// read failed, and nothing has gone through whole since) and that it sent
// master-plus-slave frames (so that the port given up gets the
// master-plus-slave switch-off frame). Each is seen where it shows: a lost
// link is opened and probed again at the next vorbereitung, a link that is
// not lost is kept; the switch-off frame is the last write on the old
// handle. The driver's writes are watched at its import of WriteFile.
#include "serial_fixture.h"

#include <windows.h>

#include "import_patch.h"
#include "port_watch.h"

namespace {

const std::vector<watched_open>& opens = port_opens();
const int32_t no_reply = 131071;   // what a command returns when the box did not answer

// What the next write does instead of going out whole: fail as a pulled
// adapter's does, send nothing by its time-out, or send every byte and
// still report one fewer (a port driver that miscounts: the box answers).
enum class write_fault { none, fails, nothing_sent, all_sent_one_short };
write_fault next_write;

struct write_call {
    HANDLE handle;
    std::string bytes;   // upper-case hex
};
std::vector<write_call> writes;

BOOL (WINAPI* real_write_file)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

BOOL WINAPI watch_write_file(HANDLE h, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    std::string hex;
    char two[3];
    for (DWORD i = 0; i < size; ++i) {
        snprintf(two, sizeof two, "%02X", static_cast<const BYTE*>(data)[i]);
        hex += two;
    }
    writes.push_back({h, hex});
    const write_fault fault = next_write;
    next_write = write_fault::none;
    switch (fault) {
    case write_fault::fails:
        *written = 0;
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    case write_fault::nothing_sent:
        *written = 0;
        return TRUE;
    case write_fault::all_sent_one_short: {
        const BOOL ok = real_write_file(h, data, size, written, overlapped);
        if (ok && *written > 0)
            --*written;
        return ok;
    }
    case write_fault::none: break;
    }
    return real_write_file(h, data, size, written, overlapped);
}

std::vector<std::string> writes_on(HANDLE h)
{
    std::vector<std::string> w;
    for (const write_call& c : writes)
        if (c.handle == h)
            w.push_back(c.bytes);
    return w;
}

class link_marks_test : public serial_test {
protected:
    void SetUp() override
    {
        writes.clear();
        next_write = write_fault::none;
        serial_test::SetUp();
    }

    void after_load() override
    {
        real_write_file = reinterpret_cast<decltype(real_write_file)>(
            patch_import(drv.module, "KERNEL32.dll", "WriteFile", reinterpret_cast<void*>(watch_write_file)));
        ASSERT_NE(real_write_file, nullptr);
    }

    // a second vorbereitung on the port held: true when the link was kept
    // (no open, no message), false when the port was opened and probed anew
    bool kept_at_vorbereitung(HANDLE held)
    {
        port_watch_reset();
        boxes.messages.clear();
        drv.vorbereitung();
        if (opens.empty() && port_closes().empty() && boxes.messages.empty())
            return true;
        EXPECT_EQ(closed_handles(), std::vector<HANDLE>{held});
        EXPECT_EQ(opens.size(), 1u);
        EXPECT_EQ(boxes.messages.size(), 1u) << describe_messages();
        return false;
    }
};

// After a failed write, an exchange whose write comes up short does not
// hold the link again, even when its read goes through: only a write and
// a read that both succeed do. The next vorbereitung opens the port anew.
TEST_F(link_marks_test, a_short_write_after_a_failed_call_leaves_the_link_lost)
{
    const struct {
        const char* name;
        write_fault fault;
    } cases[] = {
        {"nothing sent, the read times out", write_fault::nothing_sent},
        {"every byte sent but one reported short, the box answers", write_fault::all_sent_one_short},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.messages.clear();
        prepare("1");
        const HANDLE h = opens.back().handle;
        sim_inputs(0x21);
        next_write = write_fault::fails;
        EXPECT_EQ(drv.allesaus(), no_reply);
        next_write = c.fault;
        drv.allesaus();
        ASSERT_TRUE(sim_drain());
        EXPECT_FALSE(kept_at_vorbereitung(h)) << "the link is still lost";
    }
    // and the sharp contrast: the same failure, then a whole exchange
    boxes.messages.clear();
    prepare("1");
    const HANDLE h = opens.back().handle;
    next_write = write_fault::fails;
    EXPECT_EQ(drv.allesaus(), no_reply);
    EXPECT_NE(drv.allesaus(), no_reply);
    EXPECT_TRUE(kept_at_vorbereitung(h));
}

// Prepared with Slave=1, then Slave=2 read by a second vorbereitung on
// the port held, and the slave box reached only through an analog input:
// the port given up still gets the master-plus-slave switch-off frame.
TEST_F(link_marks_test, a_link_that_read_the_slave_box_only_through_an_analog_input_switches_it_off_too)
{
    const struct {
        const char* name;
        int32_t (driver_library::*command)(int32_t);
        int32_t channel;
    } cases[] = {
        {"sensor 1", &driver_library::sensor, 1},
        {"poti 2", &driver_library::poti, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reload();
        boxes.messages.clear();
        prepare("1");
        const HANDLE old = opens.back().handle;
        use_port("COM5", "2");
        drv.vorbereitung();
        ASSERT_TRUE(boxes.messages.empty()) << "the link held is kept";
        (drv.*c.command)(c.channel);
        writes.clear();
        use_port("COM7", "1");
        drv.vorbereitung();
        EXPECT_EQ(writes_on(old), std::vector<std::string>{"C20000"});
    }
}

// The mark of master-plus-slave frames belongs to the port that sent them:
// a link prepared with Slave=2, given up for a port with Slave=1, leaves
// nothing behind, so that port's own switch-off frame is the master one.
// Both within one load of the driver; the second port, COM7, leads to a
// second simulated box without a slave box.
TEST_F(link_marks_test, the_slave_frame_mark_stays_with_the_port_that_sent_them)
{
    prepare("2");
    const HANDLE first = opens.back().handle;
    ASSERT_TRUE(sim_second_up());
    ASSERT_TRUE(sim_command("second slave off", nullptr, 0));
    ASSERT_TRUE(sim_command("second inputs 2A", nullptr, 0));
    writes.clear();
    port_watch_reset();
    use_port("COM7", "1");
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u) << describe_messages();
    EXPECT_EQ(boxes.messages[0].text, success_text);
    EXPECT_EQ(writes_on(first), std::vector<std::string>{"C20000"});
    ASSERT_EQ(opens.size(), 1u);
    const HANDLE second = opens[0].handle;
    EXPECT_EQ(writes_on(second), std::vector<std::string>{"C100"}) << "the probe";
    drv.motor(1, 1);

    // COM7's link sent master frames only: its switch-off frame is the
    // master one, every output off
    writes.clear();
    boxes.messages.clear();
    use_port("COM5", "1");
    drv.vorbereitung();
    EXPECT_EQ(writes_on(second), std::vector<std::string>{"C100"});
    EXPECT_EQ(sim_second_outputs(), 0);
    ASSERT_TRUE(sim_second_down());
}

}
