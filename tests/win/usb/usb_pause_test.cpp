/*
 * The USB driver's pause: a wait on the tick counter that Escape cuts short,
 * that leaves the interface alone, and that sleeps 10 ms between its turns
 * instead of spinning, so that it wakes about 100 times a second. Real time
 * is checked from below, and from above only with generous slack; how long
 * a wait lasts is checked exactly on a fake tick counter patched into the
 * driver's import of GetTickCount (and a Sleep that only counts), which
 * also lets a wait run across the wrap of the counter; the wakes are
 * counted at the driver's import of Sleep. All calls run under the control word
 * of a Delphi host, so an FPU trap on an odd argument would show.
 */
#include <string.h>

#include <gtest/gtest.h>

#include "escape_key.h"
#include "import_patch.h"
#include "recording_double.h"

namespace {

uint64_t bits_of(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

const uint64_t positive_infinity = 0x7FF0000000000000ull;
const uint64_t negative_infinity = 0xFFF0000000000000ull;
const uint64_t quiet_nan = 0x7FF8000000000000ull;
const uint64_t signalling_nan = 0x7FF0000000000001ull;
const uint64_t negative_nan = 0xFFF8000000000000ull;
const uint64_t smallest_denormal = 0x0000000000000001ull;
const uint64_t largest_double = 0x7FEFFFFFFFFFFFFFull;

const DWORD watchdog_ms = 20000;
const DWORD sleep_ms = 10;
/* for a busy machine, not for the driver */
const DWORD slack_ms = 1000;

class usb_pause : public usb_driver_test {
protected:
    void SetUp() override
    {
        usb_driver_test::SetUp();
        driver.control_word = delphi_control_word;
        release_escape();
    }
    void TearDown() override
    {
        EXPECT_TRUE(vendor.calls().empty()) << "pause made a vendor call";
        usb_driver_test::TearDown();
    }

    /* real milliseconds that the pause lasted */
    DWORD timed_pause(uint64_t bits)
    {
        escape_watchdog watchdog(watchdog_ms);
        const DWORD start = GetTickCount();
        driver.call_pause_bits(bits);
        const DWORD elapsed = GetTickCount() - start;
        EXPECT_FALSE(watchdog.fired()) << "the wait did not end by itself";
        return elapsed;
    }
};

/* ---- on the real clock, from below only ---- */

struct real_case {
    double tenths;
    DWORD more_than_ms;
};

const real_case real_cases[] = {
    {0.0, 0},       /* ends at the next tick, not before */
    {2.5, 200},     /* half to even: 2 */
    {3.5, 400},     /* half to even: 4 */
};

TEST_F(usb_pause, waits_at_least_its_time)
{
    for (const real_case& c : real_cases) {
        SCOPED_TRACE(c.tenths);
        EXPECT_GT(timed_pause(bits_of(c.tenths)), c.more_than_ms);
    }
}

/* the step of the tick counter as a spinning process sees it */
DWORD tick_step()
{
    DWORD t = GetTickCount();
    while (GetTickCount() == t) {
    }
    t = GetTickCount();
    DWORD next;
    while ((next = GetTickCount()) == t) {
    }
    return next - t;
}

/* The wait ends at the first turn past the bound: within one step of the
   counter and one sleep. */
TEST_F(usb_pause, ends_within_a_tick_and_a_sleep_of_its_bound)
{
    const DWORD step = tick_step();
    const DWORD slack_ms = 100;
    for (double tenths : {0.0, 2.5}) {
        SCOPED_TRACE(tenths);
        const DWORD bound = tenths == 0.0 ? 0 : 200;
        const DWORD took = timed_pause(bits_of(tenths));
        EXPECT_GT(took, bound);
        EXPECT_LE(took, bound + step + sleep_ms + slack_ms) << "tick step " << step << " ms";
    }
}

/* ---- exactly, on a fake tick counter ---- */

DWORD fake_next;
DWORD fake_step;
DWORD fake_first;
DWORD fake_last;
int fake_reads;

int sleeps;
int sleeps_at_read;   /* fake reads when the latest sleep came */
bool sleep_not_10_ms;

/* the driver's Sleep: counted, checked, and not slept, so that the fake
   clock alone says how long a wait is */
void WINAPI counting_sleep(DWORD ms)
{
    ++sleeps;
    sleeps_at_read = fake_reads;
    sleep_not_10_ms |= ms != sleep_ms;
}

DWORD WINAPI fake_tick_count()
{
    fake_last = fake_next;
    if (fake_reads++ == 0)
        fake_first = fake_last;
    fake_next += fake_step;
    return fake_last;
}

struct tick_case {
    const char* name;
    uint64_t bits;
    DWORD start;        /* the fake counter's first value */
    DWORD step;         /* its advance per read */
    DWORD elapsed;      /* fake ticks from start to the read that ended the wait */
};

/* A wait ends at the first read at which more than its bound has passed,
   so with a step of 1 it lasts bound + 1 ticks. The longest bound,
   0xFFFFFFFE, is seen with a step of a third of the counter: the third
   read is the first beyond it. */
const tick_case tick_cases[] = {
    {"0", bits_of(0.0), 1000, 1, 1},
    {"0.4 rounds to 0", bits_of(0.4), 1000, 1, 1},
    {"0.5 rounds to 0", bits_of(0.5), 1000, 1, 1},
    {"0.6 rounds to 1", bits_of(0.6), 1000, 1, 101},
    {"1", bits_of(1.0), 1000, 1, 101},
    {"1.5 rounds to 2", bits_of(1.5), 1000, 1, 201},
    {"2.5 rounds to 2", bits_of(2.5), 1000, 1, 201},
    {"3.5 rounds to 4", bits_of(3.5), 1000, 1, 401},
    {"2.5 across the wrap", bits_of(2.5), 0xFFFFFFFFu - 100, 1, 201},
    {"3.5 across the wrap", bits_of(3.5), 0xFFFFFFFFu - 100, 1, 401},
    {"10 from the top", bits_of(10.0), 0xFFFFFFFFu, 1, 1001},
    {"-0", bits_of(-0.0), 1000, 1, 1},
    {"-0.4", bits_of(-0.4), 1000, 1, 1},
    {"-1", bits_of(-1.0), 1000, 1, 1},
    {"-1e300", bits_of(-1e300), 1000, 1, 1},
    {"-infinity", negative_infinity, 1000, 1, 1},
    {"quiet NaN", quiet_nan, 1000, 1, 1},
    {"signalling NaN", signalling_nan, 1000, 1, 1},
    {"negative NaN", negative_nan, 1000, 1, 1},
    {"smallest denormal", smallest_denormal, 1000, 1, 1},
    {"42949672.9 beyond 32 bits of ms", bits_of(42949672.9), 7, 0x55555555u, 0xFFFFFFFFu},
    {"1e300", bits_of(1e300), 7, 0x55555555u, 0xFFFFFFFFu},
    {"largest double", largest_double, 7, 0x55555555u, 0xFFFFFFFFu},
    {"+infinity", positive_infinity, 7, 0x55555555u, 0xFFFFFFFFu},
};

TEST_F(usb_pause, lasts_its_bound_in_ticks)
{
    void* real = patch_import(driver.module, "KERNEL32.dll", "GetTickCount",
                              reinterpret_cast<void*>(fake_tick_count));
    ASSERT_NE(real, nullptr) << "the driver does not import GetTickCount";
    void* real_sleep = patch_import(driver.module, "KERNEL32.dll", "Sleep", reinterpret_cast<void*>(counting_sleep));
    ASSERT_NE(real_sleep, nullptr) << "the driver does not import Sleep";
    for (const tick_case& c : tick_cases) {
        SCOPED_TRACE(c.name);
        fake_next = c.start;
        fake_step = c.step;
        fake_reads = 0;
        sleeps = 0;
        sleeps_at_read = 0;
        sleep_not_10_ms = false;
        /* the longest case takes a thousand reads; one that never ends
           stops the table rather than costing the limit once per case */
        escape_watchdog watchdog(5000);
        driver.call_pause_bits(c.bits);
        ASSERT_FALSE(watchdog.fired()) << "the wait did not end by itself";
        EXPECT_EQ(fake_first, c.start);
        EXPECT_EQ(fake_last - fake_first, c.elapsed);
        /* one read at the start, one a turn; a sleep between two turns,
           none after the turn that ends the wait */
        EXPECT_EQ(sleeps, fake_reads - 2);
        EXPECT_LT(sleeps_at_read, fake_reads);
        EXPECT_FALSE(sleep_not_10_ms);
    }
    patch_import(driver.module, "KERNEL32.dll", "GetTickCount", real);
    patch_import(driver.module, "KERNEL32.dll", "Sleep", real_sleep);
}

/* ---- the wakes, counted at the driver's imports ---- */

const uint64_t ten_minutes = bits_of(6000.0);

/* The driver's Sleep and key-state query, counted; the sleep is real, or
   moves the driver's tick counter by its argument instead of sleeping. */
int wakes_sleeps;
int wakes_key_queries;
int wakes_not_10_ms;
int escape_at_sleep;   /* press Escape during this sleep (0: never) */
bool sleep_moves_clock;
DWORD sleep_clock;
void (WINAPI* real_sleep_fn)(DWORD);
SHORT (WINAPI* real_key_state)(int);
DWORD (WINAPI* real_tick_count)();

void WINAPI waking_sleep(DWORD ms)
{
    ++wakes_sleeps;
    if (ms != sleep_ms)
        ++wakes_not_10_ms;
    if (sleep_moves_clock)
        sleep_clock += ms;
    else
        real_sleep_fn(ms);
    if (wakes_sleeps == escape_at_sleep)
        press_escape();
}

SHORT WINAPI counting_key_state(int key)
{
    ++wakes_key_queries;
    return real_key_state(key);
}

DWORD WINAPI sleep_tick_count()
{
    return sleep_moves_clock ? sleep_clock : real_tick_count();
}

class usb_pause_wakes : public usb_pause {
protected:
    void SetUp() override
    {
        usb_pause::SetUp();
        count_from_here();
        sleep_moves_clock = false;
        real_sleep_fn = reinterpret_cast<decltype(real_sleep_fn)>(
            patch_import(driver.module, "KERNEL32.dll", "Sleep", reinterpret_cast<void*>(waking_sleep)));
        real_key_state = reinterpret_cast<decltype(real_key_state)>(
            patch_import(driver.module, "USER32.dll", "GetAsyncKeyState", reinterpret_cast<void*>(counting_key_state)));
        real_tick_count = reinterpret_cast<decltype(real_tick_count)>(
            patch_import(driver.module, "KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(sleep_tick_count)));
        ASSERT_TRUE(real_sleep_fn && real_key_state && real_tick_count);
    }
    void TearDown() override
    {
        patch_import(driver.module, "KERNEL32.dll", "Sleep", reinterpret_cast<void*>(real_sleep_fn));
        patch_import(driver.module, "USER32.dll", "GetAsyncKeyState", reinterpret_cast<void*>(real_key_state));
        patch_import(driver.module, "KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(real_tick_count));
        sleep_moves_clock = false;
        release_escape();
        usb_pause::TearDown();
    }
    void count_from_here()
    {
        wakes_sleeps = wakes_key_queries = wakes_not_10_ms = 0;
        escape_at_sleep = 0;
    }
};

/* On the real clock: a sleep of 10 ms after every turn but the last, so no
   more wakes than one per 10 ms; Escape held down during the wait ends it
   within a sleep (and the slack). */
TEST_F(usb_pause_wakes, sleeps_10_ms_a_turn_on_the_real_clock)
{
    const DWORD took = timed_pause(bits_of(3.0));
    EXPECT_GT(took, 300u);
    EXPECT_LE(took, 300 + sleep_ms + slack_ms);
    EXPECT_GE(wakes_key_queries, 2);
    EXPECT_EQ(wakes_sleeps, wakes_key_queries - 1) << "a sleep after every turn but the last";
    EXPECT_EQ(wakes_not_10_ms, 0);
    EXPECT_LE(static_cast<DWORD>(wakes_sleeps) * sleep_ms, took + 2 * sleep_ms) << "more wakes than one per 10 ms";

    count_from_here();
    escape_watchdog press(150);
    const DWORD ended = timed_pause(ten_minutes);
    EXPECT_TRUE(press.fired()) << "the wait ended before Escape";
    EXPECT_LE(ended, 150 + sleep_ms + slack_ms);
}

/* Exactly: an Escape pressed during a sleep is seen at the wake that
   follows it, and with a tick counter that moves only by the driver's own
   sleeps the wait ends at the first wake past its bound, so within one
   sleep after the counter passed it. */
TEST_F(usb_pause_wakes, escape_and_the_bound_are_seen_at_the_next_wake)
{
    escape_at_sleep = 5;
    timed_pause(ten_minutes);
    EXPECT_EQ(wakes_sleeps, 5);
    EXPECT_EQ(wakes_key_queries, 6);
    release_escape();

    const struct {
        double tenths;
        int sleeps;   /* until the counter shows more than the bound */
    } bounds[] = {{0, 1}, {1, 11}, {3, 31}};
    sleep_moves_clock = true;
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.tenths);
        count_from_here();
        sleep_clock = 0xFFFFFFF0;   /* across the wrap of the counter */
        timed_pause(bits_of(b.tenths));
        EXPECT_EQ(wakes_sleeps, b.sleeps);
        EXPECT_EQ(wakes_key_queries, b.sleeps + 1);
        EXPECT_EQ(wakes_not_10_ms, 0);
    }
}

/* ---- Escape ---- */

TEST_F(usb_pause, ends_at_once_while_escape_is_held_down)
{
    keybd_event(VK_ESCAPE, 0, 0, 0);
    const DWORD elapsed = timed_pause(ten_minutes);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_LT(elapsed, 10000u);
}

TEST_F(usb_pause, ends_at_once_after_an_escape_press_not_yet_seen)
{
    const uint64_t waits[] = {ten_minutes, bits_of(1e300), positive_infinity};
    for (uint64_t bits : waits) {
        SCOPED_TRACE(testing::Message() << std::hex << bits);
        press_escape();
        EXPECT_LT(timed_pause(bits), 10000u);
        release_escape();
    }
}

}
