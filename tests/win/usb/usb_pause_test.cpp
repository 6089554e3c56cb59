/*
 * The USB driver's pause: a wait on the tick counter that Escape cuts short,
 * that leaves the interface alone, and that sleeps a millisecond between
 * its turns instead of spinning. Real time is checked from below, and from
 * above only with generous slack; how long a wait lasts is checked exactly
 * on a fake tick counter patched into the driver's import of GetTickCount
 * (and a Sleep that only counts), which also lets a wait run across the
 * wrap of the counter. All calls run under the control word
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

/* Sleeping between turns ends the wait no later than spinning did: at the
   first turn past the bound, within one step of the counter. The slack
   stands for a busy machine, not for the driver. */
TEST_F(usb_pause, ends_within_a_tick_of_its_bound)
{
    const DWORD step = tick_step();
    const DWORD slack_ms = 100;
    for (double tenths : {0.0, 2.5}) {
        SCOPED_TRACE(tenths);
        const DWORD bound = tenths == 0.0 ? 0 : 200;
        const DWORD took = timed_pause(bits_of(tenths));
        EXPECT_GT(took, bound);
        EXPECT_LE(took, bound + step + slack_ms) << "tick step " << step << " ms";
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
bool sleep_not_one_ms;

/* the driver's Sleep: counted, checked, and not slept, so that the fake
   clock alone says how long a wait is */
void WINAPI counting_sleep(DWORD ms)
{
    ++sleeps;
    sleeps_at_read = fake_reads;
    sleep_not_one_ms |= ms != 1;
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
        sleep_not_one_ms = false;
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
        EXPECT_FALSE(sleep_not_one_ms);
    }
    patch_import(driver.module, "KERNEL32.dll", "GetTickCount", real);
    patch_import(driver.module, "KERNEL32.dll", "Sleep", real_sleep);
}

/* ---- Escape ---- */

const uint64_t ten_minutes = bits_of(6000.0);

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
