/*
 * The rules of our simulated interface, which both builds of Zendro40.DLL
 * follow: which calls it refuses, what each returns, and that a refused
 * call changes nothing.
 */
#include <gtest/gtest.h>

#include "rules.h"

namespace {

// Each test drives a sim_box through the sim_ calls and compares the results with fixed values.
// The box is a local value, so nothing carries over from one test to the next. opened() gives a
// box whose handle calls are accepted. Motors, lamps and reads go through that handle, while
// switches, knobs and power are worked on the box itself. Outputs are compared as one mask with
// two bits per motor: motor n starts at bit 2 * (n - 1), where 1 is left and 2 is right.
sim_box opened()
{
    sim_box box;
    EXPECT_EQ(sim_open(box, true), sim_handle);
    return box;
}

// Opens are not counted: after two successful opens a single close ends the interface, so the next
// close is refused.
TEST(zendro40_rules, open_gives_the_handle_unless_the_box_is_unplugged)
{
    sim_box box;
    EXPECT_EQ(sim_open(box, false), sim_no_interface);
    EXPECT_FALSE(box.open);
    EXPECT_EQ(sim_open(box, true), sim_handle);
    EXPECT_EQ(sim_open(box, true), sim_handle) << "a second open gives the same interface";
    EXPECT_EQ(sim_close(box, sim_handle), 0);
    EXPECT_EQ(sim_close(box, sim_handle), sim_refused) << "closed twice";
}

/* every call with a handle it did not give out, or while closed, is
   refused and changes nothing */
void expect_refused(sim_box& box, int32_t handle)
{
    SCOPED_TRACE(handle);
    // The copy holds the state before the first refused call, so a change made by any of the calls
    // below shows in the comparison at the end.
    const sim_box before = box;
    EXPECT_EQ(sim_set_motor(box, handle, 1, 1), sim_refused);
    EXPECT_EQ(sim_set_lamp(box, handle, 1, 1), sim_refused);
    EXPECT_EQ(sim_set_motors(box, handle, 0), sim_refused);
    EXPECT_EQ(sim_get_motors(box, handle), sim_refused);
    // A refused input read gives 0, the same as an open switch. The caller therefore closes switch
    // 2 first, so that a read wrongly let through would give 1.
    EXPECT_EQ(sim_get_input(box, handle, 2), 0);
    EXPECT_EQ(sim_get_analog(box, handle, 1), sim_refused);
    EXPECT_EQ(sim_close(box, handle), sim_refused);
    EXPECT_EQ(box.mask, before.mask);
    EXPECT_EQ(box.open, before.open);
}

TEST(zendro40_rules, foreign_handles_and_a_closed_interface_are_refused)
{
    sim_box box = opened();
    // The box gets state that is not zero, otherwise a wrongly accepted sim_set_motors with 0
    // would leave the mask as it was and go unnoticed.
    sim_set_motor(box, sim_handle, 4, 2);
    sim_set_switch(box, 2, true);
    sim_set_knob(box, 1, 300);
    for (int32_t handle : {0, sim_no_interface, sim_handle + 1, -1})
        expect_refused(box, handle);
    sim_close(box, sim_handle);
    // The handle that was good until the close is now refused like a foreign one.
    expect_refused(box, sim_handle);
}

// One row of the table below. The call is a plain function pointer, so the lambdas can capture
// nothing and get the box as their argument.
struct setter_case {
    const char* what;
    int32_t (*call)(sim_box&);
    int32_t result;
    int32_t mask;      /* after the call, from a box with motor 4 right (0x0080) */
};

// The masks include motor 4 right unless the call changes it: motor 8 right is 2 << 14 = 0x8000,
// and with 0x0080 that makes 0x8080. A lamp shares its motor's pair and lights as left, so lamp 2
// adds 1 << 2. In 0x0300 the pair of motor 5 is 3, both ways at once.
const setter_case setter_cases[] = {
    {"motor 1 left", [](sim_box& b) { return sim_set_motor(b, sim_handle, 1, 1); }, 0, 0x0081},
    {"motor 8 right", [](sim_box& b) { return sim_set_motor(b, sim_handle, 8, 2); }, 0, 0x8080},
    {"motor 4 off", [](sim_box& b) { return sim_set_motor(b, sim_handle, 4, 0); }, 0, 0x0000},
    {"motor 4 right to left", [](sim_box& b) { return sim_set_motor(b, sim_handle, 4, 1); }, 0, 0x0040},
    {"motor 0", [](sim_box& b) { return sim_set_motor(b, sim_handle, 0, 1); }, sim_refused, 0x0080},
    {"motor 9", [](sim_box& b) { return sim_set_motor(b, sim_handle, 9, 1); }, sim_refused, 0x0080},
    {"direction 3", [](sim_box& b) { return sim_set_motor(b, sim_handle, 1, 3); }, sim_refused, 0x0080},
    {"direction -1", [](sim_box& b) { return sim_set_motor(b, sim_handle, 1, -1); }, sim_refused, 0x0080},
    {"lamp 2 on", [](sim_box& b) { return sim_set_lamp(b, sim_handle, 2, 1); }, 0, 0x0084},
    {"lamp 2 on by any non-zero", [](sim_box& b) { return sim_set_lamp(b, sim_handle, 2, -7); }, 0, 0x0084},
    {"lamp 4 off", [](sim_box& b) { return sim_set_lamp(b, sim_handle, 4, 0); }, 0, 0x0000},
    {"lamp 4 on turns it to left", [](sim_box& b) { return sim_set_lamp(b, sim_handle, 4, 1); }, 0, 0x0040},
    {"lamp 9", [](sim_box& b) { return sim_set_lamp(b, sim_handle, 9, 1); }, sim_refused, 0x0080},
    {"all off", [](sim_box& b) { return sim_set_motors(b, sim_handle, 0); }, 0, 0x0000},
    {"mask with every motor one way", [](sim_box& b) { return sim_set_motors(b, sim_handle, 0x9966); }, 0, 0x9966},
    {"mask with a pair both ways", [](sim_box& b) { return sim_set_motors(b, sim_handle, 0x0300); }, sim_refused, 0x0080},
    {"mask with bit 16", [](sim_box& b) { return sim_set_motors(b, sim_handle, 0x10000); }, sim_refused, 0x0080},
    {"mask negative", [](sim_box& b) { return sim_set_motors(b, sim_handle, -1); }, sim_refused, 0x0080},
};

TEST(zendro40_rules, setters_change_one_pair_or_refuse_and_change_nothing)
{
    for (const setter_case& c : setter_cases) {
        SCOPED_TRACE(c.what);
        sim_box box = opened();
        // An ASSERT, because every expected mask in the table builds on this motor running.
        ASSERT_EQ(sim_set_motor(box, sim_handle, 4, 2), 0);
        EXPECT_EQ(c.call(box), c.result);
        EXPECT_EQ(sim_get_motors(box, sim_handle), c.mask);
        // Checks sim_direction against the same mask: for 0x8080 and motor 8 the shift is 14 and
        // gives 2, for motor 1 it is 0 and gives 0.
        for (int n = 1; n <= sim_outputs; ++n)
            EXPECT_EQ(sim_direction(box, n), (c.mask >> (2 * (n - 1))) & 3) << "motor " << n;
    }
}

TEST(zendro40_rules, switches_read_back_by_number_and_nothing_outside_1_to_8)
{
    sim_box box = opened();
    sim_set_switch(box, 3, true);
    sim_set_switch(box, 8, true);
    // Setting switch 0 or 9 has no effect, and the loop shows that it does not spill over to a
    // neighbour either.
    sim_set_switch(box, 0, true);
    sim_set_switch(box, 9, true);
    for (int32_t n = -1; n <= 10; ++n)
        EXPECT_EQ(sim_get_input(box, sim_handle, n), n == 3 || n == 8 ? 1 : 0) << "input " << n;
    sim_set_switch(box, 3, false);
    EXPECT_EQ(sim_get_input(box, sim_handle, 3), 0);
    EXPECT_EQ(sim_get_input(box, sim_handle, 8), 1);
}

TEST(zendro40_rules, knobs_are_clamped_to_0_to_1023_on_channels_0_and_1)
{
    // Values on both sides of each limit, and the extremes of int32_t, where careless arithmetic
    // would overflow.
    const struct {
        int32_t set, reads;
    } cases[] = {{0, 0}, {1, 1}, {700, 700}, {1023, 1023}, {1024, 1023}, {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, 1023}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        sim_box box = opened();
        sim_set_knob(box, 1, c.set);
        EXPECT_EQ(sim_get_analog(box, sim_handle, 1), c.reads);
        EXPECT_EQ(sim_get_analog(box, sim_handle, 0), 0);
    }
    sim_box box = opened();
    // Setting a channel that does not exist is ignored, but reading it is refused, unlike an input
    // outside the range, which reads 0.
    sim_set_knob(box, 2, 5);
    sim_set_knob(box, -1, 5);
    EXPECT_EQ(sim_get_analog(box, sim_handle, 2), sim_refused);
    EXPECT_EQ(sim_get_analog(box, sim_handle, -1), sim_refused);
    EXPECT_EQ(sim_get_analog(box, sim_handle, 0), 0);
}

TEST(zendro40_rules, outputs_keep_over_close_and_open_but_not_over_power_off)
{
    sim_box box = opened();
    sim_set_motor(box, sim_handle, 2, 1);
    sim_set_switch(box, 5, true);
    sim_set_knob(box, 0, 99);
    sim_close(box, sim_handle);
    sim_open(box, true);
    // Motor 2 left is 1 << 2.
    EXPECT_EQ(sim_get_motors(box, sim_handle), 0x0004);

    // Power off also ends the interface, so the handle is refused until the next open. Only then
    // can the reads show that motors, switch and knob went back to 0.
    sim_power_off(box);
    EXPECT_EQ(sim_get_motors(box, sim_handle), sim_refused) << "switched off: no interface";
    EXPECT_EQ(sim_open(box, true), sim_handle);
    EXPECT_EQ(sim_get_motors(box, sim_handle), 0);
    EXPECT_EQ(sim_get_input(box, sim_handle, 5), 0);
    EXPECT_EQ(sim_get_analog(box, sim_handle, 0), 0);
}

}
