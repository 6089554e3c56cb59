// The output commands against the simulated box, byte for byte as the box
// received them: the word each motor command leaves, that every command
// makes exactly its one exchange and that the frame carries the new word,
// which frame the slave setting selects, lists of motors, and what the host
// gets back when the box answers or stays silent.
#include "serial_fixture.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

namespace {

using frame_list = std::vector<std::string>;

// The digital request that must carry word: the master box alone takes
// only the low byte, master plus slave both bytes, low byte first.
std::string digital_frame(const char* slave, uint32_t word)
{
    char text[8];
    if (strcmp(slave, "1") == 0)
        snprintf(text, sizeof text, "C1%02X", static_cast<unsigned>(word & 0xFF));
    else
        snprintf(text, sizeof text, "C2%02X%02X", static_cast<unsigned>(word & 0xFF),
                 static_cast<unsigned>((word >> 8) & 0xFF));
    return text;
}

struct motor_step {
    int32_t n, direction;
    uint32_t word;   // output word afterwards
};

// One walk through the update rule, each step starting from the word the
// step before left.
const motor_step motor_walk[] = {
    {1, 1, 0x0001},
    {1, 2, 0x0002},      // direction 1 cleared first: no frame with both bits
    {1, 0, 0x0000},
    {1, 1, 0x0001},
    {5, 1, 0x0101},
    {3, 2, 0x0121},      // the other motors untouched
    {3, 2, 0x0121},      // the state it has already: no change, still an exchange
    {8, 2, 0x8121},
    {8, 1, 0x4121},
    {4, 3, 0x0000},      // any direction outside 0-2 switches everything off
    {2, 1, 0x0004},
    {6, 2, 0x0804},
    {2, -1, 0x0000},
    {7, 1, 0x1000},
    {9, 3, 0x0000},      // ... whatever the motor number
    {4, 2, 0x0080},
    {0, INT_MIN, 0x0000},
    {3, 1, 0x0010},
    {40000, INT_MAX, 0x0000},
};

class output_test : public serial_test {
protected:
    void walk_motors(const char* slave)
    {
        prepare(slave);
        for (const motor_step& s : motor_walk) {
            sim_clear();
            drv.motor(s.n, s.direction);
            // asked before the record is read: it must add no frame of its own
            EXPECT_EQ(drv.ausgangzustand(), static_cast<int32_t>(s.word)) << "motor " << s.n << ", " << s.direction;
            EXPECT_EQ(frames(), frame_list{digital_frame(slave, s.word)}) << "motor " << s.n << ", " << s.direction;
        }
    }
};

TEST_F(output_test, motor_walk_master_only)
{
    walk_motors("1");
}

TEST_F(output_test, motor_walk_master_and_slave)
{
    walk_motors("2");
}

TEST_F(output_test, master_only_keeps_the_slave_motors_in_the_word_but_off_the_line)
{
    prepare("1");
    drv.motor(5, 1);
    EXPECT_EQ(drv.ausgangzustand(), 256);
    drv.motor(6, 1);
    EXPECT_EQ(drv.ausgangzustand(), 0x0500);
    drv.allesaus();
    EXPECT_EQ(drv.ausgangzustand(), 0);
    EXPECT_EQ(frames(), (frame_list{"C100", "C100", "C100"}));
}

TEST_F(output_test, allesaus_switches_both_boxes_off_with_one_exchange)
{
    prepare("2");
    drv.motor(2, 2);
    drv.motor(7, 1);
    sim_clear();
    drv.allesaus();
    EXPECT_EQ(frames(), frame_list{"C20000"});
    EXPECT_EQ(drv.ausgangzustand(), 0);
}

TEST_F(output_test, einschalten_list_makes_one_exchange_per_motor_in_order)
{
    prepare("1");
    char list[] = "[1 3]";
    drv.einschalten(list);
    EXPECT_EQ(frames(), (frame_list{"C101", "C111"}));
    EXPECT_EQ(drv.ausgangzustand(), 0x0011);
}

TEST_F(output_test, ausschalten_list_stops_at_a_bad_item_after_the_good_ones)
{
    prepare("1");
    char on[] = "[1 3]";
    drv.einschalten(on);
    sim_clear();
    char off[] = "[1 x 3]";
    drv.ausschalten(off);
    EXPECT_EQ(frames(), frame_list{"C110"});
    EXPECT_EQ(drv.ausgangzustand(), 0x0010);
}

TEST_F(output_test, single_numbers_switch_one_motor)
{
    prepare("2");
    drv.einschalten(2);
    drv.einschalten(8);
    drv.ausschalten(2);
    EXPECT_EQ(frames(), (frame_list{"C20400", "C20440", "C20040"}));
    EXPECT_EQ(drv.ausgangzustand(), 0x4000);
}

struct list_case {
    const char* text;
    frame_list frames;   // master and slave, starting from word 0
    uint32_t word;
};

// einschalten with list texts; numbers outside 1-8 make their exchange and
// leave the word as it was.
const list_case list_cases[] = {
    {"[ 1 2]", {"C20100", "C20500"}, 0x0005},
    {"[1 2 ]", {"C20100", "C20500"}, 0x0005},
    {"[7]", {"C20010"}, 0x1000},
    {"[1 2]xyz", {"C20100", "C20500"}, 0x0005},
    {"[1 2", {"C20100"}, 0x0001},          // no closing bracket: stops at the unterminated item
    {"[", {}, 0},
    {"[]", {}, 0},
    {"[ ]", {}, 0},
    {"[1  2]", {"C20100"}, 0x0001},        // two blanks: an empty item
    {"[1 2] 3", {"C20100"}, 0x0001},       // the last item runs on to "2]"
    {"[1,2]", {}, 0},
    {"[1 [2 3]]", {"C20100"}, 0x0001},
    {"[-1 +2 $A x1F 0x10]", {"C20000", "C20400", "C20400", "C20400", "C20400"}, 0x0004},
    {"[$7FFFFFFF 5]", {"C20000", "C20001"}, 0x0100},
    {"[40000 -2147483648 $FFFFFFFF 8]", {"C20000", "C20000", "C20000", "C20040"}, 0x4000},
    {"[0 9 4]", {"C20000", "C20000", "C24000"}, 0x0040},
    {"[-$1]", {}, 0},
    {"[2147483648]", {}, 0},
    {"[007]", {"C20010"}, 0x1000},
    {" [1]", {}, 0},                       // not a list
    {"1", {}, 0},
    {"", {}, 0},
};

TEST_F(output_test, einschalten_list_texts)
{
    prepare("2");
    for (const list_case& c : list_cases) {
        drv.allesaus();
        sim_clear();
        char text[64] = {};
        strcpy(text, c.text);
        char before[sizeof text];
        memcpy(before, text, sizeof text);
        drv.einschalten(text);
        EXPECT_EQ(frames(), c.frames) << '"' << c.text << '"';
        EXPECT_EQ(drv.ausgangzustand(), static_cast<int32_t>(c.word)) << '"' << c.text << '"';
        EXPECT_EQ(memcmp(text, before, sizeof text), 0) << '"' << c.text << "\" changed to \"" << text << '"';
    }
}

TEST_F(output_test, ausschalten_list_texts_leave_the_host_text_as_it_was)
{
    prepare("2");
    const struct {
        const char* text;
        frame_list frames;   // from word 0x0115: motors 1-3 and 5 on
        uint32_t word;
    } cases[] = {
        {"[ 3 1]", {"C20501", "C20401"}, 0x0104},
        {"[5 9 2]", {"C21500", "C21500", "C21100"}, 0x0011},
        {"[2 3", {"C21101"}, 0x0111},
        {"[x]", {}, 0x0115},
        {"(1 2)", {}, 0x0115},
    };
    for (const auto& c : cases) {
        char on[] = "[1 2 3 5]";
        drv.allesaus();
        drv.einschalten(on);
        ASSERT_EQ(drv.ausgangzustand(), 0x0115);
        sim_clear();
        char text[64] = {};
        strcpy(text, c.text);
        char before[sizeof text];
        memcpy(before, text, sizeof text);
        drv.ausschalten(text);
        EXPECT_EQ(frames(), c.frames) << '"' << c.text << '"';
        EXPECT_EQ(drv.ausgangzustand(), static_cast<int32_t>(c.word)) << '"' << c.text << '"';
        EXPECT_EQ(memcmp(text, before, sizeof text), 0) << '"' << c.text << "\" changed to \"" << text << '"';
    }
}

TEST_F(output_test, motor_numbers_outside_1_to_8_exchange_and_keep_the_word)
{
    prepare("2");
    sim_slave(true);
    sim_inputs(0x8001);
    drv.motor(1, 1);
    drv.motor(5, 2);
    drv.motor(3, 2);
    const int32_t numbers[] = {0, 9, -1, 40000, INT_MAX, INT_MIN, 32768, -32767};
    for (int32_t n : numbers) {
        for (int32_t direction = 0; direction <= 2; ++direction) {
            sim_clear();
            EXPECT_EQ(drv.motor(n, direction), 0x8001) << "motor " << n << ", " << direction;
            EXPECT_EQ(drv.ausgangzustand(), 0x0221) << "motor " << n << ", " << direction;
            EXPECT_EQ(frames(), frame_list{"C22102"}) << "motor " << n << ", " << direction;
        }
    }
    // as single numbers of einschalten and ausschalten, within the number range
    const int32_t single[] = {0, 9, -1, 32768, -32767};
    for (int32_t n : single) {
        sim_clear();
        drv.einschalten(n);
        drv.ausschalten(n);
        EXPECT_EQ(frames(), (frame_list{"C22102", "C22102"})) << n;
        EXPECT_EQ(drv.ausgangzustand(), 0x0221) << n;
    }
}

TEST_F(output_test, motor_and_allesaus_return_the_input_word)
{
    prepare("2");
    sim_slave(true);
    sim_inputs(0x1234);
    EXPECT_EQ(drv.motor(1, 1), 0x1234);
    EXPECT_EQ(drv.motor(1, 7), 0x1234);
    EXPECT_EQ(drv.allesaus(), 0x1234);
    sim_inputs(0x0000);
    EXPECT_EQ(drv.motor(2, 1), 0);
    sim_inputs(0xFFFF);
    EXPECT_EQ(drv.allesaus(), 0xFFFF);
}

TEST_F(output_test, master_only_returns_the_master_inputs_alone)
{
    prepare("1");
    sim_slave(true);
    sim_inputs(0x1234);
    EXPECT_EQ(drv.motor(1, 1), 0x34);
    EXPECT_EQ(drv.allesaus(), 0x34);
}

TEST_F(output_test, silent_box_gives_no_reply_and_the_word_goes_out_with_the_next_exchange)
{
    prepare("2");
    sim_inputs(0x0003);
    sim_fault("silent 0");
    EXPECT_EQ(drv.motor(2, 2), 131071);
    EXPECT_EQ(drv.motor(5, 1), 131071);
    char list[] = "[1 6]";
    drv.einschalten(list);
    EXPECT_EQ(drv.ausgangzustand(), 0x0509);
    EXPECT_EQ(frames(), (frame_list{"C20800", "C20801", "C20901", "C20905"}));

    sim_fault("none");
    sim_clear();
    // any exchange carries it, an analog one as well
    EXPECT_EQ(drv.sensor(0), 0);
    EXPECT_EQ(frames(), frame_list{"C60905"});

    sim_fault("silent 1");
    sim_clear();
    EXPECT_EQ(drv.allesaus(), 131071);
    EXPECT_EQ(drv.ausgangzustand(), 0);
    EXPECT_EQ(drv.motor(3, 1), 3);
    EXPECT_EQ(frames(), (frame_list{"C20000", "C21000"}));
}

TEST_F(output_test, partial_reply_is_no_reply)
{
    prepare("2");
    sim_slave(true);
    sim_inputs(0x1234);
    sim_fault("partial 1 1");
    EXPECT_EQ(drv.motor(1, 1), 131071);
    EXPECT_EQ(drv.ausgangzustand(), 1);
    EXPECT_EQ(drv.motor(1, 2), 0x1234);
}

TEST_F(output_test, ausgangzustand_makes_no_exchange)
{
    prepare("2");
    drv.motor(4, 2);
    sim_clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(drv.ausgangzustand(), 0x0080);
    EXPECT_EQ(sim_count(), 0);
}

}
