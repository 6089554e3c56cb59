// pause against the simulated box: how long it waits, by the real tick
// counter and by a counter the test steers through the driver's import of
// GetTickCount; that it keeps the box's outputs refreshed while it waits;
// that Escape ends it; and that no duration the host can pass, NaN and
// infinity included, hangs it or raises a floating-point exception in a
// host that runs with exceptions unmasked.
//
// The Escape key's state belongs to the Wine desktop, not to the process,
// so every case starts by releasing the key and draining its "pressed
// since" bit, and releases it again at the end.
#include "serial_fixture.h"

#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "escape_key.h"
#include "import_patch.h"

namespace {

using frame_list = std::vector<std::string>;

uint64_t bits_of(double d)
{
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return bits;
}

// The tick counter the driver sees. Either a ramp that moves on by 1 ms at
// every reading, or a script of readings. A wait that runs past what the
// test allows is ended from inside the counter, with Escape held down and a
// reading as far from the start as the counter goes, so that a wrong bound
// fails the test instead of hanging it.
namespace fake_clock {

std::vector<DWORD> script;
size_t position;
DWORD next;
DWORD first, last;
unsigned long readings;
unsigned long allowed;
bool overrun;

DWORD WINAPI tick_count()
{
    DWORD now;
    if (!script.empty() && position < script.size())
        now = script[position++];
    else if (script.empty() && readings < allowed)
        now = next++;
    else {
        if (!overrun)
            hold_escape();
        overrun = true;
        now = first - 1;
    }
    if (readings++ == 0)
        first = now;
    last = now;
    return now;
}

void reset()
{
    if (overrun)
        release_escape();
    script.clear();
    position = 0;
    readings = 0;
    overrun = false;
    first = last = 0;
}

void ramp(DWORD start, unsigned long limit)
{
    reset();
    next = start;
    allowed = limit;
}

void play(const std::vector<DWORD>& readings_to_give)
{
    reset();
    script = readings_to_give;
    allowed = 0;
}

DWORD consumed()
{
    return last - first;
}

}


const uint16_t control_words[] = {0, delphi_control_word};

std::string cw_name(uint16_t cw)
{
    return cw == 0 ? "default control word" : "control word 0x1332";
}

class pause_test : public serial_test {
protected:
    void SetUp() override
    {
        serial_test::SetUp();
        release_escape();
        ASSERT_EQ(GetAsyncKeyState(VK_ESCAPE), 0) << "Escape still down or pressed after releasing it";
    }

    void TearDown() override
    {
        release_escape();
        serial_test::TearDown();
    }

    void use_fake_clock()
    {
        ASSERT_NE(patch_import(drv.module, "KERNEL32.dll", "GetTickCount",
                               reinterpret_cast<void*>(fake_clock::tick_count)),
                  nullptr);
    }

    // milliseconds on the real counter that the call took; a wait that
    // does not end by itself within 20 s is ended and fails the case
    DWORD timed_pause(double tenths)
    {
        escape_watchdog watchdog(20000);
        const DWORD start = GetTickCount();
        drv.pause(tenths);
        const DWORD took = GetTickCount() - start;
        EXPECT_FALSE(watchdog.fired()) << tenths << " did not end by itself";
        return took;
    }
};

TEST_F(pause_test, waits_more_than_its_bound_on_the_tick_counter)
{
    prepare("1");
    const struct {
        double tenths;
        DWORD bound_ms;
    } cases[] = {{2.5, 200}, {3.5, 400}, {10, 1000}};
    for (uint16_t cw : control_words) {
        drv.control_word = cw;
        for (const auto& c : cases) {
            sim_clear();
            const DWORD took = timed_pause(c.tenths);
            EXPECT_GT(took, c.bound_ms) << c.tenths << ", " << cw_name(cw);
            EXPECT_LT(took, 10000u) << c.tenths << ", " << cw_name(cw);
            EXPECT_GE(sim_count(), 2) << c.tenths << ", " << cw_name(cw);
        }
    }
}

TEST_F(pause_test, zero_makes_at_least_one_exchange)
{
    prepare("1");
    escape_watchdog watchdog(5000);
    drv.pause(0);
    EXPECT_FALSE(watchdog.fired());
    EXPECT_GE(sim_count(), 1);
}

TEST_F(pause_test, exchanges_during_the_wait_carry_the_output_word)
{
    prepare("2");
    drv.motor(1, 2);
    drv.motor(6, 1);
    sim_clear();
    timed_pause(1);
    const frame_list answered = frames();
    EXPECT_GE(answered.size(), 2u);
    EXPECT_EQ(answered, frame_list(answered.size(), "C20204"));

    // a box that stops answering changes nothing: the wait keeps its time
    // and still sends the word at every turn
    sim_fault("silent 0");
    sim_clear();
    EXPECT_GT(timed_pause(2), 200u);
    const frame_list unanswered = frames();
    EXPECT_GE(unanswered.size(), 2u);
    EXPECT_EQ(unanswered, frame_list(unanswered.size(), "C20204"));
}

struct rounding_case {
    double tenths;
    DWORD bound_ms;
};

// Whole tenths, halves to the even neighbour.
const rounding_case rounding_cases[] = {
    {0, 0},     {0.4, 0},      {0.5, 0},    {0.49999999999999994, 0}, {0.6, 100},  {1, 100},
    {1.5, 200}, {2.4999, 200}, {2.5, 200},  {2.5000001, 300},         {3.5, 400},  {4.5, 400},
    {9.5, 1000}, {10, 1000},   {10.5, 1000}, {12.25, 1200},
};

TEST_F(pause_test, rounds_to_whole_tenths_with_halves_to_even)
{
    prepare("1");
    use_fake_clock();
    for (uint16_t cw : control_words) {
        drv.control_word = cw;
        for (const rounding_case& c : rounding_cases) {
            fake_clock::ramp(5000, 100000);
            drv.pause(c.tenths);
            EXPECT_FALSE(fake_clock::overrun) << c.tenths << ", " << cw_name(cw);
            // ends at the first reading more than the bound after the start
            EXPECT_GT(fake_clock::consumed(), c.bound_ms) << c.tenths << ", " << cw_name(cw);
            EXPECT_LE(fake_clock::consumed(), c.bound_ms + 2) << c.tenths << ", " << cw_name(cw);
        }
    }
}

TEST_F(pause_test, tick_counter_wrap_during_the_wait)
{
    prepare("1");
    use_fake_clock();
    const DWORD starts[] = {0xFFFFFF00, 0xFFFFFFFF, 0xFFFFFC17, 0xFFFFFC18, 0x7FFFFF00};
    for (DWORD start : starts) {
        fake_clock::ramp(start, 100000);
        sim_clear();
        drv.pause(10);
        EXPECT_FALSE(fake_clock::overrun) << std::hex << start;
        EXPECT_GT(fake_clock::consumed(), 1000u) << std::hex << start;
        EXPECT_LE(fake_clock::consumed(), 1002u) << std::hex << start;
        EXPECT_GE(sim_count(), 1) << std::hex << start;
    }
}

// Below zero, -0, NaN of either kind and sign, and numbers too small to
// round to a tenth: as for 0, so the wait ends at the first reading after
// the start.
const uint64_t zero_like_durations[] = {
    0x8000000000000000ull,           // -0
    bits_of(-0.4), bits_of(-0.5), bits_of(-0.6), bits_of(-1), bits_of(-10), bits_of(-1e300),
    bits_of(-DBL_MAX),
    0xFFF0000000000000ull,           // -infinity
    0x7FF8000000000000ull,           // quiet NaN
    0xFFF8000000000000ull,           // the x87's own NaN, negative quiet
    0x7FFFFFFFFFFFFFFFull,
    0x7FF0000000000001ull,           // signalling NaN
    0x7FF4000000000000ull,
    0xFFF0000000000001ull,
    0x0000000000000001ull,           // smallest denormal
    0x000FFFFFFFFFFFFFull,           // largest denormal
    0x8000000000000001ull,
    0x0010000000000000ull,           // smallest normal
};

TEST_F(pause_test, negative_nan_and_tiny_durations_wait_as_for_0)
{
    prepare("1");
    use_fake_clock();
    for (uint16_t cw : control_words) {
        drv.control_word = cw;
        for (uint64_t bits : zero_like_durations) {
            fake_clock::ramp(0xFFFFFFFF, 1000);
            sim_clear();
            drv.call_pause_bits(bits);
            EXPECT_FALSE(fake_clock::overrun) << std::hex << bits << ", " << cw_name(cw);
            EXPECT_GE(fake_clock::consumed(), 1u) << std::hex << bits << ", " << cw_name(cw);
            EXPECT_LE(fake_clock::consumed(), 2u) << std::hex << bits << ", " << cw_name(cw);
            EXPECT_GE(sim_count(), 1) << std::hex << bits << ", " << cw_name(cw);
        }
    }
}

TEST_F(pause_test, negative_nan_and_tiny_durations_on_the_real_counter)
{
    prepare("1");
    drv.control_word = delphi_control_word;
    for (uint64_t bits : zero_like_durations) {
        escape_watchdog watchdog(5000);
        drv.call_pause_bits(bits);
        EXPECT_FALSE(watchdog.fired()) << std::hex << bits << " did not end by itself";
    }
}

struct long_case {
    uint64_t bits;
    DWORD bound_ms;
};

// The largest durations whose bound still fits in 32 bits keep it; beyond
// that the wait is the longest one that can still end by time.
const long_case long_cases[] = {
    {bits_of(42949672), 4294967200u},
    {bits_of(42949672.5), 4294967200u},   // half to even: still 42949672 tenths
    {bits_of(42949672.6), 0xFFFFFFFEu},
    {bits_of(42949673), 0xFFFFFFFEu},
    {bits_of(1e10), 0xFFFFFFFEu},
    {bits_of(9.2233720368547758e18), 0xFFFFFFFEu},   // 2^63
    {bits_of(1.8446744073709552e19), 0xFFFFFFFEu},   // 2^64
    {bits_of(1e300), 0xFFFFFFFEu},
    {bits_of(DBL_MAX), 0xFFFFFFFEu},
    {0x7FF0000000000000ull, 0xFFFFFFFEu},            // +infinity
};

TEST_F(pause_test, huge_durations_wait_the_longest_bound_and_end_by_time)
{
    prepare("1");
    use_fake_clock();
    const DWORD start = 0x12345678;
    for (uint16_t cw : control_words) {
        drv.control_word = cw;
        for (const long_case& c : long_cases) {
            // 0x80000000 past the start is where a signed comparison turns
            fake_clock::play({start, start + 1, start + 0x7FFFFFFF, start + 0x80000000, start + c.bound_ms,
                              start + c.bound_ms + 1});
            drv.call_pause_bits(c.bits);
            EXPECT_FALSE(fake_clock::overrun) << std::hex << c.bits << ", " << cw_name(cw);
            EXPECT_EQ(fake_clock::position, fake_clock::script.size())
                << std::hex << c.bits << " ended after " << fake_clock::consumed() << " ms, " << cw_name(cw);
        }
    }
}

TEST_F(pause_test, escape_held_down_ends_after_one_exchange)
{
    prepare("1");
    use_fake_clock();
    hold_escape();
    for (uint16_t cw : control_words) {
        drv.control_word = cw;
        for (uint64_t bits : {bits_of(10), bits_of(0), bits_of(1e300), 0x7FF0000000000000ull}) {
            fake_clock::ramp(0, 5000);
            sim_clear();
            drv.call_pause_bits(bits);
            EXPECT_FALSE(fake_clock::overrun) << std::hex << bits << ", " << cw_name(cw);
            EXPECT_EQ(sim_count(), 1) << std::hex << bits << ", " << cw_name(cw);
        }
    }
    release_escape();
}

TEST_F(pause_test, escape_pressed_before_the_call_ends_it_at_once)
{
    prepare("1");
    use_fake_clock();
    for (uint16_t cw : control_words) {
        drv.control_word = cw;
        for (uint64_t bits : {bits_of(10), bits_of(1e300), 0x7FF0000000000000ull}) {
            press_escape();
            fake_clock::ramp(0, 5000);
            sim_clear();
            drv.call_pause_bits(bits);
            EXPECT_FALSE(fake_clock::overrun) << std::hex << bits << ", " << cw_name(cw);
            EXPECT_EQ(sim_count(), 1) << std::hex << bits << ", " << cw_name(cw);
        }
    }
    // the press has been used up: the next wait runs its time
    fake_clock::ramp(0, 5000);
    drv.pause(1);
    EXPECT_FALSE(fake_clock::overrun);
    EXPECT_GT(fake_clock::consumed(), 100u);
}

}

namespace {

// The turns of a wait and the sleeps between them, seen at the driver's
// imports of GetAsyncKeyState (one query a turn) and Sleep: a turn whose
// exchange found no line sleeps 10 ms before the next, so that the wait
// wakes about 100 times a second. Counted at the import, since a double of
// the clock cannot tell a sleep from a turn.
const DWORD sleep_ms = 10;
// for a busy machine, not for the driver
const DWORD slack_ms = 1000;

unsigned long key_queries, sleeps, sleeps_not_10_ms;
unsigned long escape_at_sleep;   // press Escape during this sleep (0: never)
bool sleep_moves_clock;          // the driver's tick counter moves only by its sleeps
DWORD sleep_clock;
SHORT (WINAPI* real_key_state)(int);
void (WINAPI* real_sleep)(DWORD);
DWORD (WINAPI* real_tick_count)();

SHORT WINAPI count_key_state(int key)
{
    ++key_queries;
    return real_key_state(key);
}

void WINAPI count_sleep(DWORD ms)
{
    ++sleeps;
    if (ms != sleep_ms)
        ++sleeps_not_10_ms;
    if (sleep_moves_clock)
        sleep_clock += ms;
    else
        real_sleep(ms);
    if (sleeps == escape_at_sleep)
        press_escape();
}

DWORD WINAPI tick_count()
{
    return sleep_moves_clock ? sleep_clock : real_tick_count();
}

class pause_yield_test : public pause_test {
protected:
    void after_load() override
    {
        count_from_here();
        sleep_moves_clock = false;
        real_key_state = reinterpret_cast<decltype(real_key_state)>(
            patch_import(drv.module, "USER32.dll", "GetAsyncKeyState", reinterpret_cast<void*>(count_key_state)));
        real_sleep = reinterpret_cast<decltype(real_sleep)>(
            patch_import(drv.module, "KERNEL32.dll", "Sleep", reinterpret_cast<void*>(count_sleep)));
        real_tick_count = reinterpret_cast<decltype(real_tick_count)>(
            patch_import(drv.module, "KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(tick_count)));
        ASSERT_TRUE(real_key_state && real_sleep && real_tick_count);
    }

    void count_from_here()
    {
        key_queries = sleeps = sleeps_not_10_ms = 0;
        escape_at_sleep = 0;
    }

    // milliseconds on the real counter that a wait of days took when Escape
    // is held down from press_ms after the call on
    DWORD ended_by_escape_after(DWORD press_ms)
    {
        escape_watchdog press(press_ms);
        const DWORD took = timed_pause(1e300);
        EXPECT_TRUE(press.fired()) << "the wait ended before Escape";
        return took;
    }
};

enum class no_line { never_prepared, probe_unanswered, cable_pulled };
const no_line no_lines[] = {no_line::never_prepared, no_line::probe_unanswered, no_line::cable_pulled};

const char* name_of(no_line how)
{
    switch (how) {
    case no_line::never_prepared: return "nothing opened";
    case no_line::probe_unanswered: return "probe unanswered";
    case no_line::cable_pulled: return "cable pulled";
    }
    return "?";
}

class pause_without_a_line_test : public pause_yield_test {
protected:
    // a freshly loaded driver with no line to wait on
    void lose_the_line(no_line how)
    {
        reload();
        boxes.messages.clear();
        sim_reset();
        if (how == no_line::probe_unanswered) {
            sim_fault("silent 1");
            drv.vorbereitung();
        } else if (how == no_line::cable_pulled) {
            prepare("1");
            ASSERT_TRUE(sim_hangup());
        }
        count_from_here();
    }

    void TearDown() override
    {
        sleep_moves_clock = false;
        pause_yield_test::TearDown();
    }
};

// No line to wait on: nothing open yet, a probe that went unanswered, the
// cable pulled from the open port. Every turn comes straight back from its
// exchange, so each but the last is followed by a sleep of 10 ms, and the
// wait wakes no more often than that; it still ends at the first turn past
// its bound (on the real counter, with slack for a busy machine), and
// Escape still ends it, pressed before the call or during the wait.
TEST_F(pause_without_a_line_test, each_turn_sleeps_10_ms_and_the_wait_keeps_its_time)
{
    for (const no_line how : no_lines) {
        SCOPED_TRACE(name_of(how));
        lose_the_line(how);
        const DWORD took = timed_pause(3);
        EXPECT_GE(took, 290u) << "the bound is 300 ms on the counter";
        EXPECT_LE(took, 300 + sleep_ms + slack_ms);
        EXPECT_GE(key_queries, 2u);
        EXPECT_EQ(sleeps, key_queries - 1) << "a sleep after every turn but the last";
        EXPECT_EQ(sleeps_not_10_ms, 0u);
        EXPECT_LE(sleeps * sleep_ms, took + 2 * sleep_ms) << "more wakes than one per 10 ms";

        count_from_here();
        press_escape();
        EXPECT_LT(timed_pause(1e300), slack_ms);
        EXPECT_EQ(key_queries, 1u) << "the Escape pressed before the call ends the first turn";
        EXPECT_EQ(sleeps, 0u);
        release_escape();

        count_from_here();
        EXPECT_LE(ended_by_escape_after(150), 150 + sleep_ms + slack_ms);
        release_escape();
        if (how == no_line::cable_pulled)
            ASSERT_TRUE(sim_line_up());
    }
}

// Exactly, at the imports: an Escape pressed during a sleep is seen at the
// wake that follows it, and with a tick counter that moves only by the
// driver's own sleeps the wait ends at the first wake past its bound, so
// within one sleep after the counter passed it.
TEST_F(pause_without_a_line_test, escape_and_the_bound_are_seen_at_the_next_wake)
{
    for (const no_line how : no_lines) {
        SCOPED_TRACE(name_of(how));
        lose_the_line(how);
        escape_at_sleep = 5;
        timed_pause(1e300);
        EXPECT_EQ(sleeps, 5u);
        EXPECT_EQ(key_queries, 6u);
        release_escape();

        // bound in ms, the sleeps until the counter shows more than it
        const struct {
            double tenths;
            unsigned long sleeps;
        } bounds[] = {{0, 1}, {1, 11}, {3, 31}};
        sleep_moves_clock = true;
        for (const auto& b : bounds) {
            SCOPED_TRACE(b.tenths);
            count_from_here();
            sleep_clock = 0xFFFFFFF0;   // across the wrap of the counter
            timed_pause(b.tenths);
            EXPECT_EQ(sleeps, b.sleeps);
            EXPECT_EQ(key_queries, b.sleeps + 1);
            EXPECT_EQ(sleeps_not_10_ms, 0u);
        }
        sleep_moves_clock = false;
        if (how == no_line::cable_pulled)
            ASSERT_TRUE(sim_line_up());
    }
}

// With a box on the line every turn waits on its exchange: no sleep, the
// pace is the pace of the exchanges. A box that does not answer keeps the
// pace of the read time-out, still without a sleep. The wait keeps its
// bound, and Escape during it ends it within a turn.
TEST_F(pause_yield_test, on_a_line_the_turns_follow_each_other_at_once)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent box" : "box answering");
        prepare("1");
        if (silent)
            sim_fault("silent 0");
        count_from_here();
        sim_clear();
        const DWORD took = timed_pause(3);
        EXPECT_GE(took, 290u) << "the bound is 300 ms on the counter";
        EXPECT_LE(took, 300 + slack_ms);
        EXPECT_GE(key_queries, 2u);
        EXPECT_EQ(sim_count(), static_cast<long>(key_queries)) << "one exchange a turn";
        EXPECT_EQ(sleeps, 0u);

        count_from_here();
        EXPECT_LE(ended_by_escape_after(150), 150 + slack_ms);
        EXPECT_EQ(sleeps, 0u);
        release_escape();
        sim_fault("none");
    }
}

}
