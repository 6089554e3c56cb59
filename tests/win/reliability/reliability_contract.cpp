// Every export of both drivers called as the Delphi host calls them, with
// the host's x87 control word 0x1332 (invalid operation, zero divide and
// overflow unmasked, so a floating-point fault traps instead of passing
// unseen), over and over, in every state of the link: before vorbereitung,
// with the box answering, with the box silent, with the line gone. pause
// gets every class of double there is: quiet and signalling NaNs, both
// infinities, denormals, huge numbers of both signs, -0, and the values
// on either side of the largest wait that fits in 32 bits of milliseconds.
//
// The host-like caller checks the contract on every call (EBX, ESI, EDI,
// EBP kept, the stack pointer where it was, the x87 stack and status as
// they were); no call may breach it. Waits too long to sit out are ended
// by an Escape press made before the call; a watchdog holds Escape down
// if a wait does not end, so a wait that hangs fails instead.
//
// RELIABILITY_CONTRACT_ROUNDS sets the rounds over all exports (20 unless
// set). Figures: calls made, pause cases, breaches.
#include "serial_fixture.h"

#include <float.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "recording_double.h"
#include "reliability.h"

namespace {

const int32_t no_reply = 131071;

// Longer than any wait that ends by itself here (the longest is 200 ms),
// with room for a loaded machine.
const DWORD wait_bound_ms = 10000;

unsigned long rounds()
{
    return count_from_environment("RELIABILITY_CONTRACT_ROUNDS", 20);
}

struct contract_tally {
    unsigned long calls = 0;
    unsigned long pause_cases = 0;
    unsigned long breaches = 0;
};
contract_tally tally;

class tally_report : public testing::Environment {
public:
    void TearDown() override
    {
        result_row("contract under x87 control word 0x1332, both drivers: calls / pause durations / breaches",
                   format("%lu / %lu / %lu", tally.calls, tally.pause_cases, tally.breaches), "0 breaches",
                   met(tally.calls > 0 && tally.breaches == 0));
    }
};
testing::Environment* const report = testing::AddGlobalTestEnvironment(new tally_report);

uint64_t bits_of(double d)
{
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return bits;
}

struct duration_case {
    const char* name;
    uint64_t bits;
    bool long_wait;   // a wait of days or more: ended by Escape
};

const duration_case durations[] = {
    {"quiet NaN", 0x7FF8000000000000ull, false},
    {"negative quiet NaN", 0xFFF8000000000000ull, false},
    {"quiet NaN with payload", 0x7FFFFFFFFFFFFFFFull, false},
    {"signalling NaN", 0x7FF0000000000001ull, false},
    {"signalling NaN, high payload", 0x7FF4000000000000ull, false},
    {"negative signalling NaN", 0xFFF0000000000001ull, false},
    {"+infinity", 0x7FF0000000000000ull, true},
    {"-infinity", 0xFFF0000000000000ull, false},
    {"smallest denormal", 0x0000000000000001ull, false},
    {"largest denormal", 0x000FFFFFFFFFFFFFull, false},
    {"negative denormal", 0x8000000000000001ull, false},
    {"smallest normal", 0x0010000000000000ull, false},
    {"+0", 0, false},
    {"-0", 0x8000000000000000ull, false},
    {"0.5, half to even", bits_of(0.5), false},
    {"1.5, half to even", bits_of(1.5), false},
    {"-0.5", bits_of(-0.5), false},
    {"-1", bits_of(-1), false},
    {"-42949673", bits_of(-42949673), false},
    {"-1e300", bits_of(-1e300), false},
    {"-DBL_MAX", bits_of(-DBL_MAX), false},
    {"42949671, just below the 32-bit bound", bits_of(42949671), true},
    {"42949672, the last bound that fits", bits_of(42949672), true},
    {"42949672.5, half to even", bits_of(42949672.5), true},
    {"42949672.6, just above", bits_of(42949672.6), true},
    {"42949673", bits_of(42949673), true},
    {"2^31", bits_of(2147483648.0), true},
    {"2^32", bits_of(4294967296.0), true},
    {"2^63", bits_of(9.2233720368547758e18), true},
    {"2^64", bits_of(1.8446744073709552e19), true},
    {"1e300", bits_of(1e300), true},
    {"DBL_MAX", bits_of(DBL_MAX), true},
};

const uint16_t control_words[] = {delphi_control_word, 0};

// Runs every duration through pause; returns whether all ended in time and
// as they should.
void every_duration(driver_library& drv, const std::string& driver)
{
    for (uint16_t cw : control_words) {
        drv.control_word = cw;
        for (const duration_case& d : durations) {
            const std::string what = driver + ", " + d.name + (cw ? ", control word 0x1332" : ", default control word");
            release_escape();
            escape_watchdog guard(wait_bound_ms);
            if (d.long_wait)
                press_escape();
            const size_t breaches_before = drv.violations.size();
            const double start = now_ms();
            drv.call_pause_bits(d.bits);
            const double took = now_ms() - start;
            ++tally.calls;
            ++tally.pause_cases;
            EXPECT_FALSE(guard.fired()) << what << ": the wait did not end (" << took << " ms)";
            EXPECT_EQ(drv.violations.size(), breaches_before) << what;
        }
    }
    release_escape();
    drv.control_word = delphi_control_word;
}

// comZendro.dll: the exports with the arguments a host passes (numbers in
// the number range, list texts, any channel), in one state of the link.
class serial_contract : public serial_test {
protected:
    void SetUp() override
    {
        serial_test::SetUp();
        release_escape();
        drv.control_word = delphi_control_word;
    }
    void TearDown() override
    {
        tally.breaches += drv.violations.size();
        release_escape();
        serial_test::TearDown();
    }

    // one round over the exports; answered says whether the box answers
    void every_export(bool answered, const std::string& state)
    {
        static char lists[][32] = {"[1 2 3 4]", "[5 6 7 8]", "[1 x 3]", "[]", "no list", "[$FFFFFFFF -1 40000]"};
        const int32_t numbers[] = {1, 4, 8, 0, -1, 9, 32768, -32767};
        auto reply_is = [&](int32_t got, const char* what) {
            if (!answered)
                EXPECT_EQ(got, no_reply) << state << ": " << what;
            else
                EXPECT_NE(got, no_reply) << state << ": " << what;
        };
        for (int32_t n : numbers) {
            drv.einschalten(n);
            drv.ausschalten(n);
            reply_is(drv.motor(n, n & 3), "motor");
            const uint8_t closed = drv.schalter(n);
            EXPECT_LE(closed, 1) << state << ": schalter";
            const int32_t analog = drv.sensor(n);
            EXPECT_TRUE(answered ? analog >= 0 && analog <= 255 : analog == 32767) << state << ": sensor " << analog;
            EXPECT_EQ(drv.poti(n), analog) << state << ": poti";
            tally.calls += 6;
        }
        for (char* list : lists) {
            drv.einschalten(list);
            drv.ausschalten(list);
            EXPECT_LE(drv.schalter(list), 1) << state << ": schalter list";
            tally.calls += 3;
        }
        reply_is(drv.motor(3, INT_MIN), "motor, any direction");
        reply_is(drv.allesaus(), "allesaus");
        EXPECT_EQ(drv.ausgangzustand(), 0) << state;
        EXPECT_EQ(drv.gib_fehler(), 0) << state;
        drv.pause(0);
        tally.calls += 5;
    }
};

TEST_F(serial_contract, every_export_in_every_state_of_the_link)
{
    const unsigned long n = rounds();
    for (unsigned long r = 0; r < n; ++r)
        every_export(false, "before vorbereitung");
    prepare("2");
    for (unsigned long r = 0; r < n; ++r)
        every_export(true, "box answering, with slave");
    prepare("1");
    for (unsigned long r = 0; r < n; ++r)
        every_export(true, "box answering, master only");
    // one round each: every exchange waits out its time-out here
    sim_fault("silent 0");
    every_export(false, "box silent");
    sim_fault("none");
    sim_hangup();
    every_export(false, "line gone");
    sim_line_up();
    boxes.messages.clear();
    // the line's second name: the name the dead link holds is not opened again
    use_port("COM7", "1");
    drv.vorbereitung();
    drv.lpt();
    tally.calls += 2;
    ASSERT_EQ(boxes.messages.size(), 2u) << describe_messages();
    EXPECT_EQ(boxes.messages[0].text, success_text);
    EXPECT_EQ(boxes.messages[1].text, "Befehl LPT beim seriellen Interface wirkungslos");
}

TEST_F(serial_contract, pause_with_every_class_of_double)
{
    every_duration(drv, "comZendro, before vorbereitung");
    prepare("2");
    every_duration(drv, "comZendro, box answering");
    sim_fault("silent 0");
    every_duration(drv, "comZendro, box silent");
    sim_fault("none");
}

// usbZendro40.dll over the recording stand-in: any 32-bit value in, any
// result back, under the host's control word.
class usb_contract : public usb_driver_test {
protected:
    void SetUp() override
    {
        usb_driver_test::SetUp();
        release_escape();
        driver.control_word = delphi_control_word;
    }
    void TearDown() override
    {
        tally.breaches += driver.violations.size();
        release_escape();
        usb_driver_test::TearDown();
    }
};

TEST_F(usb_contract, every_export_with_any_value)
{
    const int32_t values[] = {0, 1, -1, 2, INT_MIN, INT_MAX, 1023, 1024, static_cast<int32_t>(0xE0000001u)};
    message_catcher boxes;
    const unsigned long n = rounds();
    for (unsigned long r = 0; r < n; ++r) {
        for (int32_t open_result : {0x4001, static_cast<int32_t>(0xE0000001u)}) {
            vendor.set_result(call_open, open_result);
            driver.vorbereitung();
            ++tally.calls;
            for (int32_t v : values) {
                for (int function = call_open; function <= call_get_analog; ++function)
                    vendor.set_result(function, v);
                vendor.set_result(call_open, open_result);
                driver.einschalten(v);
                driver.ausschalten(v);
                EXPECT_EQ(driver.allesaus(), v);
                EXPECT_EQ(driver.motor(v, v), v);
                EXPECT_EQ(driver.ausgangzustand(), v);
                EXPECT_EQ(driver.schalter(v), v != 0 ? 1 : 0);
                EXPECT_EQ(driver.sensor(v), v);
                EXPECT_EQ(driver.poti(v), v);
                EXPECT_EQ(driver.gib_fehler(), 0);
                tally.calls += 9;
            }
            driver.pause(0);
            ++tally.calls;
        }
    }
    driver.lpt();
    ++tally.calls;
    // one failed open a round, and the lpt notice
    EXPECT_EQ(boxes.messages.size(), n + 1);
}

TEST_F(usb_contract, pause_with_every_class_of_double)
{
    every_duration(driver, "usbZendro40");
    EXPECT_TRUE(vendor.calls().empty()) << "pause leaves the interface alone";
}

}
