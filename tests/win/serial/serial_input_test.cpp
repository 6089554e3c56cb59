// The input commands against the simulated box: which inputs schalter
// queries and with how many exchanges, how sensor and poti scale and select
// their channel, that a reading is never made of bytes left over from an
// earlier exchange, and the two commands that only answer.
#include "serial_fixture.h"

#include <limits.h>
#include <string.h>

namespace {

using frame_list = std::vector<std::string>;

class input_test : public serial_test {
protected:
    // every frame of the record, which must be count copies of frame
    void expect_frames(const std::string& frame, size_t count, const std::string& what)
    {
        EXPECT_EQ(frames(), frame_list(count, frame)) << what;
    }
};

struct switch_case {
    unsigned inputs;
    int32_t number;
    uint8_t closed;
};

// Input numbers outside 1-16 have no switch: they read open, but still make
// their exchange like any other query, so polling them keeps refreshing the
// outputs.
const switch_case master_and_slave_switches[] = {
    {0x0004, 3, 1},  {0x0000, 3, 0},  {0xFFFB, 3, 0},  {0x0001, 1, 1},
    {0x0080, 8, 1},  {0x0080, 9, 0},  {0x0100, 9, 1},  {0x0100, 8, 0},
    {0x8000, 16, 1}, {0x7FFF, 16, 0}, {0xFFFF, 0, 0},  {0xFFFF, 17, 0},
    {0xFFFF, -1, 0}, {0xFFFF, 32768, 0}, {0xFFFF, -32767, 0},
};

TEST_F(input_test, schalter_master_and_slave)
{
    prepare("2");
    sim_slave(true);
    for (const switch_case& c : master_and_slave_switches) {
        sim_inputs(c.inputs);
        sim_clear();
        EXPECT_EQ(drv.schalter(c.number), c.closed) << "input " << c.number << " of " << std::hex << c.inputs;
        expect_frames("C20000", 1, "input " + std::to_string(c.number));
    }
}

TEST_F(input_test, schalter_master_only_has_no_inputs_9_to_16)
{
    prepare("1");
    sim_slave(true);   // the slave box is there, but the one-byte frame never asks it
    const switch_case cases[] = {
        {0x0004, 3, 1}, {0x0000, 3, 0}, {0x0080, 8, 1}, {0xFFFF, 9, 0}, {0xFFFF, 16, 0},
        {0xFFFF, 0, 0}, {0xFFFF, 17, 0}, {0xFFFF, -1, 0},
    };
    for (const switch_case& c : cases) {
        sim_inputs(c.inputs);
        sim_clear();
        EXPECT_EQ(drv.schalter(c.number), c.closed) << "input " << c.number << " of " << std::hex << c.inputs;
        expect_frames("C100", 1, "input " + std::to_string(c.number));
    }
}

TEST_F(input_test, schalter_refreshes_the_outputs)
{
    prepare("2");
    drv.motor(2, 2);
    drv.motor(6, 1);
    sim_clear();
    drv.schalter(1);
    char list[] = "[1 2]";
    drv.schalter(list);
    expect_frames("C20804", 3, "the output word in every query");
}

struct switch_list_case {
    const char* text;
    uint8_t closed;
    size_t exchanges;
};

// Only input 2 is closed. Once an item reads closed the rest is decoded but
// not queried; a list that stops at a bad item reads open whatever came
// before.
const switch_list_case switch_lists[] = {
    {"[1 2 3]", 1, 2},
    {"[2 1 3]", 1, 1},
    {"[3 2]", 1, 2},
    {"[1 3]", 0, 2},
    {"[ 1 2]", 1, 2},
    {"[17 0 2]", 1, 3},
    {"[2 x]", 0, 1},
    {"[2 1 x]", 0, 1},
    {"[1 x 2]", 0, 1},
    {"[2 3", 0, 1},        // no closing bracket: stops at the unterminated item
    {"[1 2] 3", 0, 1},
    {"[]", 0, 0},
    {"[x]", 0, 0},
    {"2", 0, 0},           // not a list
    {" [2]", 0, 0},
    {"", 0, 0},
};

TEST_F(input_test, schalter_lists)
{
    prepare("1");
    sim_inputs(0x0002);
    for (const switch_list_case& c : switch_lists) {
        sim_clear();
        char text[64] = {};
        strcpy(text, c.text);
        char before[sizeof text];
        memcpy(before, text, sizeof text);
        EXPECT_EQ(drv.schalter(text), c.closed) << '"' << c.text << '"';
        expect_frames("C100", c.exchanges, '"' + std::string(c.text) + '"');
        EXPECT_EQ(memcmp(text, before, sizeof text), 0) << '"' << c.text << "\" changed to \"" << text << '"';
    }
}

// NO_REPLY has bits 0-16 set; read as a reply it would close every switch.
TEST_F(input_test, schalter_without_a_reply_reads_open)
{
    prepare("2");
    sim_slave(true);
    sim_inputs(0xFFFF);
    sim_fault("silent 0");
    for (int32_t n : {1, 9, 16}) {
        sim_clear();
        EXPECT_EQ(drv.schalter(n), 0) << "input " << n;
        expect_frames("C20000", 1, "input " + std::to_string(n));
    }
    sim_clear();
    char list[] = "[1 16]";
    EXPECT_EQ(drv.schalter(list), 0);
    expect_frames("C20000", 2, "each item read open, so each was queried");

    // the first byte alone would read input 1 closed
    sim_fault("partial 1 0");
    EXPECT_EQ(drv.schalter(1), 0);
    EXPECT_EQ(drv.schalter(9), 0);
    sim_fault("none");
    EXPECT_EQ(drv.schalter(1), 1);
}

struct analog_case {
    unsigned value;   // as the box measures it
    int32_t reading;
};

const analog_case analog_cases[] = {
    {1023, 255}, {1022, 255}, {1020, 255}, {1019, 254}, {512, 128}, {291, 72},
    {4, 1},      {3, 0},      {0, 0},      {1024, 255}, {0x0400, 255}, {0x3FF0, 255}, {65535, 255},
};

class analog_test : public input_test {
protected:
    // Inputs all closed and the other channel far off, so that a reading
    // taken from the wrong reply bytes or the wrong channel shows.
    void read_both_channels(const char* slave)
    {
        prepare(slave);
        sim_slave(true);
        sim_inputs(0xFFFF);
        const bool master_only = strcmp(slave, "1") == 0;
        for (const analog_case& c : analog_cases) {
            for (int channel = 0; channel <= 1; ++channel) {
                sim_analog(channel, c.value);
                sim_analog(1 - channel, c.value > 600 ? 8 : 1000);
                sim_clear();
                EXPECT_EQ(drv.sensor(channel), c.reading) << "sensor " << channel << ", " << c.value;
                EXPECT_EQ(drv.poti(channel), c.reading) << "poti " << channel << ", " << c.value;
                const char* frame = master_only ? (channel == 0 ? "C500" : "C900") : (channel == 0 ? "C60000" : "CA0000");
                expect_frames(frame, 2, "channel " + std::to_string(channel));
            }
        }
    }
};

TEST_F(analog_test, scaling_master_only)
{
    read_both_channels("1");
}

TEST_F(analog_test, scaling_master_and_slave)
{
    read_both_channels("2");
}

TEST_F(analog_test, every_channel_but_0_is_the_second_input)
{
    prepare("1");
    sim_analog(0, 100);
    sim_analog(1, 800);
    drv.motor(1, 2);
    drv.motor(4, 1);
    for (int32_t channel : {0, 1, 7, -1, 32768, INT_MAX, INT_MIN}) {
        const bool first = channel == 0;
        sim_clear();
        EXPECT_EQ(drv.sensor(channel), first ? 25 : 200) << channel;
        EXPECT_EQ(drv.poti(channel), first ? 25 : 200) << channel;
        expect_frames(first ? "C542" : "C942", 2, "channel " + std::to_string(channel));
    }
}

TEST_F(analog_test, channel_byte_and_outputs_master_and_slave)
{
    prepare("2");
    sim_analog(0, 100);
    sim_analog(1, 800);
    drv.motor(1, 2);
    drv.motor(8, 1);
    for (int32_t channel : {0, 1, 7, -1}) {
        const bool first = channel == 0;
        sim_clear();
        EXPECT_EQ(drv.sensor(channel), first ? 25 : 200) << channel;
        EXPECT_EQ(drv.poti(channel), first ? 25 : 200) << channel;
        expect_frames(first ? "C60240" : "CA0240", 2, "channel " + std::to_string(channel));
    }
}

class no_reply_test : public input_test {
protected:
    // nothing, or all but the last byte of the reply: never a reading
    void read_without_reply(const char* slave, const char* partial)
    {
        prepare(slave);
        sim_analog(0, 1023);
        sim_analog(1, 1023);
        for (const char* fault : {"silent 0", partial, "partial 1 0"}) {
            sim_fault(fault);
            EXPECT_EQ(drv.sensor(0), 32767) << fault;
            EXPECT_EQ(drv.poti(1), 32767) << fault;
        }
        sim_fault("none");
        EXPECT_EQ(drv.sensor(0), 255);
    }
};

TEST_F(no_reply_test, analog_master_only_reads_32767)
{
    read_without_reply("1", "partial 2 0");
}

TEST_F(no_reply_test, analog_master_and_slave_reads_32767)
{
    read_without_reply("2", "partial 3 0");
}

TEST_F(input_test, late_reply_is_not_the_reply_of_the_next_exchange)
{
    prepare("2");
    sim_analog(0, 400);
    sim_fault("late 150 1");
    EXPECT_EQ(drv.sensor(0), 32767);
    ASSERT_TRUE(sim_drain());   // the late reply is now waiting in the driver's receive queue
    sim_analog(0, 800);
    EXPECT_EQ(drv.sensor(0), 200);

    sim_inputs(0x0001);
    sim_fault("late 150 1");
    EXPECT_EQ(drv.schalter(1), 0);
    ASSERT_TRUE(sim_drain());
    sim_inputs(0x0000);
    EXPECT_EQ(drv.schalter(1), 0);
    sim_inputs(0x0001);
    EXPECT_EQ(drv.schalter(1), 1);
}

TEST_F(input_test, stray_bytes_on_the_line_do_not_shift_a_reading)
{
    prepare("2");
    sim_analog(1, 0);
    ASSERT_TRUE(sim_send("0103FF"));   // on the line once it is answered
    EXPECT_EQ(drv.sensor(1), 0);
    ASSERT_TRUE(sim_send("FF"));
    EXPECT_EQ(drv.schalter(1), 0);
    EXPECT_EQ(drv.schalter(9), 0);
    ASSERT_TRUE(sim_send("FFFFFF"));
    EXPECT_EQ(drv.motor(1, 1), 0);
    EXPECT_EQ(sim_count(), 4);
}

TEST_F(input_test, lpt_shows_its_notice_on_every_call_and_sends_nothing)
{
    drv.lpt();   // before any vorbereitung as well
    ASSERT_EQ(boxes.messages.size(), 1u) << describe_messages();
    const caught_message unprepared = boxes.messages[0];
    boxes.messages.clear();
    prepare("1");
    drv.lpt();
    drv.lpt();
    boxes.messages.push_back(unprepared);
    ASSERT_EQ(boxes.messages.size(), 3u) << describe_messages();
    for (const caught_message& m : boxes.messages) {
        EXPECT_EQ(m.caption, "Karvi 2.0");
        EXPECT_EQ(m.text, "Befehl LPT beim seriellen Interface wirkungslos");
        EXPECT_TRUE(m.ok_only);
        EXPECT_FALSE(m.has_owner);
        EXPECT_FALSE(m.has_icon);
    }
    EXPECT_EQ(sim_count(), 0);
}

TEST_F(input_test, gib_fehler_is_always_0)
{
    EXPECT_EQ(drv.gib_fehler(), 0);
    drv.motor(1, 1);   // no port yet: no reply
    EXPECT_EQ(drv.gib_fehler(), 0);
    prepare("2");
    EXPECT_EQ(drv.gib_fehler(), 0);
    sim_fault("silent 1");
    EXPECT_EQ(drv.sensor(0), 32767);
    EXPECT_EQ(drv.gib_fehler(), 0);
    EXPECT_EQ(drv.motor(1, 1), 0);
    EXPECT_EQ(drv.gib_fehler(), 0);
    EXPECT_EQ(sim_count(), 2);
}

}
