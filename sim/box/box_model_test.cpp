// Tests of the simulated box: which bytes make a request, what it answers,
// how it keeps the outputs, how it gets back in step after junk on the
// line, and how each planned fault changes the answer.
#include "box_model.h"

#include <gtest/gtest.h>

namespace {

// The box counts in microseconds; this lets the tests write times in milliseconds.
constexpr std::uint64_t ms = 1000;

// Hands over all bytes in one call. With the default time, successive feeds share the instant 0,
// so nothing pending can expire between them.
std::vector<line_event> feed(box_state& box, const byte_string& bytes, std::uint64_t at_us = 0)
{
    return box_receive(box, bytes.data(), bytes.size(), at_us);
}

// The one frame event among what a feed produced.
line_event only_frame(const std::vector<line_event>& events)
{
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be used
    // in a function that returns one. Hence the empty event below instead of indexing an empty
    // vector.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(!events.empty() && events[0].kind == event_kind::frame);
    return events.empty() ? line_event{} : events[0];
}

TEST(box_frames, command_bytes_and_their_lengths)
{
    // The rows of length 0 include the direct neighbours of the command bytes, so a range test in
    // place of the exact list would fail here.
    struct { std::uint8_t command; std::size_t length; } cases[] = {
        {0xC1, 2}, {0xC2, 3}, {0xC5, 2}, {0xC9, 2}, {0xC6, 3}, {0xCA, 3},
        {0x00, 0}, {0xC0, 0}, {0xC3, 0}, {0xC4, 0}, {0xC7, 0}, {0xC8, 0},
        {0xCB, 0}, {0x41, 0}, {0xFF, 0},
    };
    // The cast makes a failure print the command as a hex number instead of a character.
    for (const auto& c : cases)
        EXPECT_EQ(request_length(c.command), c.length) << std::hex << int(c.command);
}

// Each row sets the box up and sends one request. The first row has a slave box and still expects
// one byte: the command decides the length of the reply, while the slave flag only decides whether
// the second input byte is real or 0.
TEST(box_frames, replies_byte_for_byte)
{
    struct {
        const char* what;
        bool slave;
        std::uint16_t inputs, analog0, analog1;
        byte_string request, reply;
    } cases[] = {
        {"digital master", true, 0x1234, 0, 0, {0xC1, 0x00}, {0x34}},
        {"digital master+slave", true, 0x1234, 0, 0, {0xC2, 0x00, 0x00}, {0x34, 0x12}},
        {"digital, no slave box", false, 0x1234, 0, 0, {0xC2, 0x00, 0x00}, {0x34, 0x00}},
        {"analog 0 master", true, 0x0081, 0x0123, 0x0456, {0xC5, 0x00}, {0x81, 0x01, 0x23}},
        {"analog 1 master", true, 0x0081, 0x0123, 0x0456, {0xC9, 0x00}, {0x81, 0x04, 0x56}},
        {"analog 0 master+slave", true, 0xA581, 0x0210, 0, {0xC6, 0x00, 0x00}, {0x81, 0xA5, 0x02, 0x10}},
        {"analog 1 master+slave", true, 0xA581, 0, 0xFFFF, {0xCA, 0x00, 0x00}, {0x81, 0xA5, 0xFF, 0xFF}},
        {"analog beyond 1023", false, 0, 0x0400, 0, {0xC6, 0x00, 0x00}, {0x00, 0x00, 0x04, 0x00}},
    };
    for (const auto& c : cases) {
        // A fresh box for each row, so no outputs or pending bytes carry over.
        box_state box;
        box_init(box, c.slave);
        box.inputs = c.inputs;
        box.analog[0] = c.analog0;
        box.analog[1] = c.analog1;
        const line_event event = only_frame(feed(box, c.request));
        EXPECT_EQ(event.bytes, c.request) << c.what;
        EXPECT_EQ(event.reply, c.reply) << c.what;
        EXPECT_EQ(event.delay_ms, 0u) << c.what;
        EXPECT_TRUE(event.fault.empty()) << c.what;
    }
}

// The rows form one sequence: each expected word depends on the row before. C1 05 turns 0x8121
// into 0x8105, and C5 FF turns 0x0200 into 0x02FF, the high byte staying both times.
TEST(box_frames, master_frames_keep_the_slave_outputs)
{
    struct { byte_string request; std::uint16_t output_word; } steps[] = {
        {{0xC2, 0x21, 0x81}, 0x8121},
        {{0xC1, 0x05}, 0x8105},     // low byte only
        {{0xC9, 0x40}, 0x8140},
        {{0xCA, 0x00, 0x02}, 0x0200},
        {{0xC5, 0xFF}, 0x02FF},
        {{0xC6, 0x00, 0x00}, 0x0000},
    };
    // One box for all steps; a new one per step would lose the high byte under test.
    box_state box;
    box_init(box, true);
    for (const auto& s : steps) {
        feed(box, s.request);
        EXPECT_EQ(box.output_word, s.output_word) << hex_spaced(s.request);
    }
}

TEST(box_frames, record_keeps_every_request_in_order)
{
    box_state box;
    box_init(box, true);
    // Delivered one byte at a time, as a pty may hand them over.
    const byte_string stream = {0xC2, 0x21, 0x81, 0xC1, 0x00, 0xCA, 0x01, 0x02};
    // Eight calls at the same instant must still yield three requests of 3, 2 and 3 bytes, so the
    // state between calls has to live in pending.
    for (std::uint8_t b : stream)
        box_receive(box, &b, 1, 0);
    const std::vector<byte_string> expected = {
        {0xC2, 0x21, 0x81}, {0xC1, 0x00}, {0xCA, 0x01, 0x02}};
    EXPECT_EQ(box.frames, expected);

    box_clear_record(box);
    EXPECT_TRUE(box.frames.empty());
    // 0x0201 comes from the last request, CA 01 02, low byte first.
    EXPECT_EQ(box.output_word, 0x0201) << "clearing the record leaves the outputs";
}

TEST(box_frames, output_bytes_that_look_like_commands_are_data)
{
    box_state box;
    box_init(box, true);
    // The first C2 asks for three bytes, so the C1 and C2 after it are outputs and no frame of
    // their own begins.
    const line_event event = only_frame(feed(box, {0xC2, 0xC1, 0xC2}));
    EXPECT_EQ(event.bytes, (byte_string{0xC2, 0xC1, 0xC2}));
    EXPECT_EQ(box.output_word, 0xC2C1);
}

TEST(box_frames, describes_outputs_per_motor)
{
    // 0x21 is 00 10 00 01 in bit pairs, which gives M1=1 and M3=2; 0x81 is 10 00 00 01, which
    // gives M5=1 and M8=2. Motors at 0 are not listed.
    EXPECT_EQ(describe_request({0xC2, 0x21, 0x81}),
              "digital, master+slave, outputs M1=1 M3=2 M5=1 M8=2");
    // 0x0C sets both bits of the second pair, the direction 3 that is written as 1+2.
    EXPECT_EQ(describe_request({0xC5, 0x0C}), "analog 0, master, outputs M2=1+2");
    EXPECT_EQ(describe_request({0xCA, 0x00, 0x00}), "analog 1, master+slave, outputs off");
}

TEST(box_resync, stray_bytes_are_dropped_and_counted)
{
    box_state box;
    box_init(box, true);
    // Each stray byte makes an event of its own. 03 is no stray, though it is no command either,
    // because C1 is still waiting for its output byte.
    const std::vector<line_event> events = feed(box, {0x00, 0x7F, 0xC1, 0x03, 0xFF});
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, event_kind::stray);
    EXPECT_EQ(events[1].kind, event_kind::stray);
    EXPECT_EQ(events[2].kind, event_kind::frame);
    EXPECT_EQ(events[2].bytes, (byte_string{0xC1, 0x03}));
    EXPECT_EQ(events[3].kind, event_kind::stray);
    EXPECT_EQ(events[3].bytes, byte_string{0xFF});
    EXPECT_EQ(box.stray_bytes, 3u);
    EXPECT_EQ(box.frames.size(), 1u);
}

TEST(box_resync, unfinished_request_is_dropped_after_its_time)
{
    box_state box;
    box_init(box, true);
    // Two of three bytes: no event yet, only a pending start.
    EXPECT_TRUE(feed(box, {0xC2, 0x21}, 1000 * ms).empty());

    std::uint64_t deadline = 0;
    ASSERT_TRUE(box_deadline(box, deadline));
    EXPECT_EQ(deadline, 1000 * ms + incomplete_after_us);
    // One microsecond early nothing happens, and at the deadline itself the request goes. This
    // pins the two functions to the same limit, so a loop that sleeps until the deadline finds
    // work when it wakes.
    EXPECT_TRUE(box_expire(box, deadline - 1).empty());

    const std::vector<line_event> dropped = box_expire(box, deadline);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].kind, event_kind::incomplete);
    EXPECT_EQ(dropped[0].bytes, (byte_string{0xC2, 0x21}));
    EXPECT_EQ(box.incomplete_frames, 1u);
    // With nothing pending there is no deadline left to wait for.
    EXPECT_FALSE(box_deadline(box, deadline));
    EXPECT_TRUE(box.frames.empty());
    EXPECT_EQ(box.output_word, 0u) << "a dropped request sets no outputs";
}

TEST(box_resync, late_bytes_start_a_new_frame)
{
    box_state box;
    box_init(box, true);
    // The result is ignored here, since two bytes of three produce no event.
    feed(box, {0xC2, 0x21}, 0);
    // The rest comes too late: the old start is dropped first, then the
    // new bytes are read afresh (0x81 is no command byte).
    const std::vector<line_event> events = feed(box, {0x81, 0xC1, 0x05}, 60 * ms);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, event_kind::incomplete);
    EXPECT_EQ(events[1].kind, event_kind::stray);
    EXPECT_EQ(events[2].kind, event_kind::frame);
    EXPECT_EQ(events[2].bytes, (byte_string{0xC1, 0x05}));
}

TEST(box_resync, request_completed_in_time_is_kept)
{
    box_state box;
    box_init(box, true);
    feed(box, {0xC2}, 0);
    // 49999 us after the command byte is the last moment at which the rest still counts. One
    // microsecond later C2 would be dropped and 01 and 02 would be strays.
    const line_event event = only_frame(feed(box, {0x01, 0x02}, incomplete_after_us - 1));
    EXPECT_EQ(event.bytes, (byte_string{0xC2, 0x01, 0x02}));
}

TEST(box_faults, each_kind_bends_the_reply)
{
    // The healthy reply to C6 00 00 here is 34 12 03 FF.
    struct {
        const char* what;
        // Filled in field order: kind, frames, partial_bytes, late_ms, garbage. Each plan below is
        // for one frame.
        fault_plan fault;
        byte_string reply;
        unsigned delay_ms;
    } cases[] = {
        {"silent", {fault_kind::silent, 1, 0, 0, {}}, {}, 0},
        {"partial 1", {fault_kind::partial, 1, 1, 0, {}}, {0x34}, 0},
        {"partial 3", {fault_kind::partial, 1, 3, 0, {}}, {0x34, 0x12, 0x03}, 0},
        {"partial longer than the reply", {fault_kind::partial, 1, 9, 0, {}}, {0x34, 0x12, 0x03, 0xFF}, 0},
        {"late", {fault_kind::late, 1, 0, 120, {}}, {0x34, 0x12, 0x03, 0xFF}, 120},
        {"garbage", {fault_kind::garbage, 1, 0, 0, {0xAA, 0x55}}, {0xAA, 0x55}, 0},
    };
    for (const auto& c : cases) {
        box_state box;
        box_init(box, true);
        box.inputs = 0x1234;
        box.analog[0] = 0x03FF;
        box.fault = c.fault;
        const line_event event = only_frame(feed(box, {0xC6, 0x00, 0x00}));
        EXPECT_EQ(event.reply, c.reply) << c.what;
        EXPECT_EQ(event.delay_ms, c.delay_ms) << c.what;
        // The event must still name the fault, though the plan itself is already cleared by then.
        EXPECT_FALSE(event.fault.empty()) << c.what;
        EXPECT_EQ(box.frames.size(), 1u) << c.what << ": a faulty frame is still recorded";
        // The count went from 1 to 0, which put the empty plan in its place.
        EXPECT_EQ(box.fault.kind, fault_kind::none) << c.what << ": used up after one frame";
    }
}

TEST(box_faults, lasts_for_its_frames_then_clears)
{
    box_state box;
    box_init(box, true);
    // Two frames, so the third request below gets the honest reply again: 00, as the inputs are
    // still at their start value.
    box.fault = {fault_kind::silent, 2, 0, 0, {}};
    EXPECT_TRUE(only_frame(feed(box, {0xC1, 0x00})).reply.empty());
    EXPECT_TRUE(only_frame(feed(box, {0xC1, 0x00})).reply.empty());
    EXPECT_EQ(only_frame(feed(box, {0xC1, 0x00})).reply, byte_string{0x00});
}

TEST(box_faults, zero_frames_means_until_cleared)
{
    box_state box;
    box_init(box, true);
    box.fault = {fault_kind::silent, 0, 0, 0, {}};
    // Five frames would wear out any small count; 0 must not be counted down at all.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(only_frame(feed(box, {0xC1, 0x00})).reply.empty());
    EXPECT_EQ(box.fault.kind, fault_kind::silent);
}

TEST(box_faults, stray_bytes_do_not_use_up_a_fault)
{
    box_state box;
    box_init(box, true);
    box.fault = {fault_kind::silent, 1, 0, 0, {}};
    // Neither byte is a command, so no frame completes and the plan for one frame is still there
    // afterwards.
    feed(box, {0x00, 0x11});
    EXPECT_EQ(box.fault.kind, fault_kind::silent);
}

TEST(box_state_reset, back_to_the_start_values)
{
    box_state box;
    box_init(box, true);
    // Differs from the start value on purpose: a reset that kept the current flag would fail
    // below.
    box.slave = false;
    box.inputs = 0xFFFF;
    box.analog[1] = 99;
    box.fault = {fault_kind::silent, 0, 0, 0, {}};
    // Leaves something of each sort to clear: C2 01 02 sets the outputs and the record, 00 counts
    // as stray, and C1 stays pending.
    feed(box, {0xC2, 0x01, 0x02, 0x00, 0xC1});
    box_reset(box);
    EXPECT_TRUE(box.slave) << "slave as the simulator was started";
    EXPECT_EQ(box.inputs, 0u);
    EXPECT_EQ(box.analog[1], 0u);
    EXPECT_EQ(box.output_word, 0u);
    EXPECT_EQ(box.fault.kind, fault_kind::none);
    EXPECT_TRUE(box.frames.empty());
    EXPECT_EQ(box.stray_bytes, 0u);
    EXPECT_TRUE(box.pending.empty());
}

TEST(box_timing, unpaced_reply_goes_at_once_or_after_its_delay)
{
    // The request size of 3 has no effect without pacing; both bytes share the arrival time.
    const std::vector<timed_byte> now = schedule_reply({0x34, 0x12}, 3, 5000, 0, false);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].due_us, 5000u);
    EXPECT_EQ(now[1].due_us, 5000u);
    EXPECT_EQ(now[1].value, 0x12);

    // 100 ms are 100000 us on top of 5000.
    const std::vector<timed_byte> late = schedule_reply({0x34}, 3, 5000, 100, false);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].due_us, 105000u);
}

TEST(box_timing, paced_reply_follows_the_wire_time)
{
    // A 3-byte request and a 2-byte reply: 5 bytes of 10 bits at 9600 baud,
    // so the last reply byte is in 5.2 ms after the request started.
    const std::vector<timed_byte> paced = schedule_reply({0x34, 0x12}, 3, 0, 0, true);
    ASSERT_EQ(paced.size(), 2u);
    // Four bytes, the request and the first of the reply, take 40000000 / 9600 = 4166.67 us, cut
    // to whole microseconds. The fifth ends at 5208.33, cut the same way. The division is done on
    // the total, so the cuts do not add up from byte to byte.
    EXPECT_EQ(paced[0].due_us, 4166u);
    EXPECT_EQ(paced[1].due_us, 5208u);
    // A silent box has an empty reply, which must schedule nothing.
    EXPECT_TRUE(schedule_reply({}, 3, 0, 0, true).empty());
}

// Through an adapter: a paced 2-byte reply (due at 4166 and 5208 us) with
// an adapter tick at 5000 us goes in two bursts a period apart; with the
// tick after both bytes, in one.
TEST(box_timing, adapter_hands_bytes_on_at_its_latency_ticks)
{
    const std::vector<timed_byte> paced = schedule_reply({0x34, 0x12}, 3, 0, 0, true);
    // 4166 lies before the origin and goes at 5000. 5208 has just missed that tick and waits for
    // the next, at 21000.
    const std::vector<timed_byte> split = through_adapter(paced, 5000, adapter_latency_us);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].due_us, 5000u);
    EXPECT_EQ(split[1].due_us, 5000u + adapter_latency_us);
    EXPECT_EQ(split[1].value, 0x12);

    // Both bytes are due before the first tick, so both wait for it.
    const std::vector<timed_byte> whole = through_adapter(paced, 6000, adapter_latency_us);
    EXPECT_EQ(whole[0].due_us, 6000u);
    EXPECT_EQ(whole[1].due_us, 6000u);
    // a byte due on a tick goes at that tick
    EXPECT_EQ(through_adapter({{32000, 1}}, 0, adapter_latency_us)[0].due_us, 32000u);
}

} // namespace
