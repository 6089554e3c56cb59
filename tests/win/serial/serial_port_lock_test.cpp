// Two programs on one PC, each with comZendro.dll, against one box: the
// port's lock keeps the second off the port (Wine lets a second exclusive
// open through, Windows does not), so it is refused with the in-use
// message and sends nothing, until the first unloads its driver or dies.
// The lock lives exactly as long as the port's handle.
#include "serial_fixture.h"

#include "console_host.h"

namespace {

const std::vector<watched_open>& opens = port_opens();

const std::string in_use_message =
    failure_message("COM5 wird schon benutzt, vielleicht von einem zweiten Karvi-Fenster.");

/* whether a lock of that name exists, seen from outside the driver */
bool lock_exists(const char* port)
{
    const std::string name = std::string("Local\\comZendro.") + port;
    const HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (!h)
        return false;
    CloseHandle(h);
    return true;
}

class port_lock_test : public serial_test {
protected:
    /* the other program with the port held, and a clean line record */
    void other_program_holds_com5(console_host& other)
    {
        ASSERT_TRUE(other.start());
        ASSERT_TRUE(other.send("vorbereitung"));
        ASSERT_TRUE(other.wait_for("erfolgreich geladen")) << other.printed();
        ASSERT_TRUE(lock_exists("COM5"));
        sim_clear();
    }
};

TEST_F(port_lock_test, the_second_program_is_refused_until_the_first_unloads_or_dies)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the first program killed" : "the first program unloads its driver");
        reload();
        port_watch_reset();
        boxes.messages.clear();
        console_host other;
        other_program_holds_com5(other);

        drv.vorbereitung();
        ASSERT_EQ(boxes.messages.size(), 1u) << describe_messages();
        EXPECT_EQ(boxes.messages[0].text, in_use_message);
        EXPECT_TRUE(opens.empty()) << "the port is not even opened";
        EXPECT_EQ(sim_count(), 0) << "nothing sent to the other program's box";
        EXPECT_EQ(drv.allesaus(), 131071) << "no port held";
        EXPECT_EQ(sim_count(), 0);

        if (killed)
            other.kill();
        else
            ASSERT_TRUE(other.end()) << other.printed();
        EXPECT_FALSE(lock_exists("COM5")) << "released with the other program's driver";
        sim_clear();
        boxes.messages.clear();
        drv.vorbereitung();
        ASSERT_EQ(boxes.messages.size(), 1u) << describe_messages();
        EXPECT_EQ(boxes.messages[0].text, success_text);
        EXPECT_EQ(frames(), std::vector<std::string>{"C100"});
    }
}

// the other way round: this program's driver holds the port, and the
// console, started second, is the one refused
TEST_F(port_lock_test, a_program_started_second_is_told_and_sends_nothing)
{
    prepare();
    console_host other;
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(other.send("vorbereitung"));
    ASSERT_TRUE(other.send("motor 1 1"));
    EXPECT_TRUE(other.wait_for("motor 1 1")) << other.printed();
    EXPECT_NE(other.printed().find("COM5 wird schon benutzt, vielleicht von einem zweiten Karvi-Fenster."),
              std::string::npos)
        << other.printed();
    ASSERT_TRUE(other.end()) << other.printed();
    EXPECT_EQ(sim_count(), 0) << "nothing from the program refused";
    EXPECT_EQ(drv.allesaus(), 0) << "this program's link as it was";
}

// Made before the port is opened, closed right after it: while the link
// holds its port, and not after a failed probe, a port given up for
// another, a lost link reopened, or unload.
TEST_F(port_lock_test, the_lock_lives_as_long_as_the_port_is_held)
{
    EXPECT_FALSE(lock_exists("COM5"));
    prepare();
    EXPECT_TRUE(lock_exists("COM5"));
    ASSERT_EQ(port_locks().size(), 1u);
    EXPECT_EQ(port_locks()[0].name, "Local\\comZendro.COM5");
    EXPECT_EQ(port_locks()[0].error, 0u);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_LT(port_locks()[0].order, opens[0].order) << "the lock first";

    drv.unload();
    EXPECT_FALSE(lock_exists("COM5")) << "gone at unload";

    // a failed probe gives the port back, and the lock right after it
    load_driver();
    port_watch_reset();
    ASSERT_TRUE(sim_fault("silent 1"));
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, no_reply_message());
    EXPECT_FALSE(lock_exists("COM5")) << "gone after a failed probe";
    ASSERT_EQ(port_locks().size(), 1u);
    ASSERT_EQ(port_closes().size(), 1u);
    EXPECT_EQ(port_locks()[0].close_order, port_closes()[0].order + 1) << "closed right after the port";
    boxes.messages.clear();

    // a port given up for another: its lock goes, the new one's comes
    prepare();
    use_port("COM7", "1");
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, success_text);
    EXPECT_FALSE(lock_exists("COM5")) << "gone with the port given up";
    EXPECT_TRUE(lock_exists("COM7"));
    boxes.messages.clear();

    // a lost link: the dead handle's lock goes with it; the new line's comes
    ASSERT_TRUE(sim_hangup());
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_TRUE(is_failure_message(boxes.messages[0].text)) << describe_messages();
    EXPECT_FALSE(lock_exists("COM7"));
    ASSERT_TRUE(sim_line_up());
    boxes.messages.clear();
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, success_text);
    EXPECT_TRUE(lock_exists("COM7"));
    drv.unload();
    EXPECT_FALSE(lock_exists("COM7"));
    load_driver();
}

}
