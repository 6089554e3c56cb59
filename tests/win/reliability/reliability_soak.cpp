// Long runs of commands against both drivers, as a Logo program that polls
// its switches and drives its motors for a whole lesson: every reading is
// what the box holds at that moment, every frame reaches the box, the
// output word the box ends with is the one the commands built, and the
// process holds no more handles or memory at the end than after the
// warm-up.
//
// RELIABILITY_EXCHANGES sets the serial exchanges (10000 unless set; the
// report runs 100000), RELIABILITY_USB_CALLS the forwarded calls of the USB
// driver (20000; the report 100000). Figures: counts, rates, the longest
// call, and the growth of handles, heap and memory.
#include <stdio.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "double_control.h"
#include "host_call.h"
#include "host_setup.h"
#include "message_catcher.h"
#include "port_watch.h"
#include "recording_double.h"
#include "reliability.h"
#include "sim_client.h"

namespace {

const char success_text[] =
    "Treiber f\xFCr das serielle Morvane Interface erfolgreich geladen \r\n"
    "comZendro.DLL v1.3\r\n"
    "Alle Ausg\xE4nge sind ausgeschaltet.";

// Generous bound: a call that takes longer than this is hanging, whatever
// the machine's load.
const double call_bound_ms = 2000;

// The same run every time: a failure can be replayed.
struct sequence {
    uint32_t state = 0x2545F491u;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int32_t in(int32_t low, int32_t high) { return low + static_cast<int32_t>(next() % uint32_t(high - low + 1)); }
};

// The test's own picture of the output word: two bits per motor.
uint32_t set_motor(uint32_t word, int32_t n, int32_t direction)
{
    if (direction < 0 || direction > 2)
        return 0;
    word &= ~(3u << (2 * (n - 1)));
    return word | (direction == 0 ? 0 : (direction == 1 ? 1u : 2u) << (2 * (n - 1)));
}

struct soak_figures {
    unsigned long long calls = 0;
    double call_ms = 0;       // time spent inside the driver
    double longest_ms = 0;
    unsigned long mismatches = 0;
};

// Runs one driver call, timing it.
template <typename F>
auto timed(soak_figures& fig, F call) -> decltype(call())
{
    const double start = now_ms();
    auto result = call();
    const double took = now_ms() - start;
    fig.call_ms += took;
    fig.longest_ms = std::max(fig.longest_ms, took);
    ++fig.calls;
    return result;
}

class serial_soak : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_open("COM6")) << "box simulator not reachable on COM6";
        ASSERT_TRUE(sim_reset());
        port_watch_reset();
        load();
    }

    void load()
    {
        ASSERT_TRUE(drv.load("comZendro.dll"));
        ASSERT_TRUE(watch_ports(drv.module));
    }
    void TearDown() override
    {
        for (const std::string& v : drv.violations)
            ADD_FAILURE() << v;
        drv.unload();
        sim_close();
    }

    void start(bool with_slave)
    {
        slave = with_slave;
        // a new probe needs a fresh driver: Windows refuses a second open
        // of the port the link holds
        if (port_held("COM5")) {
            drv.unload();
            load();
        }
        sim_slave(slave);
        use_port("COM5", slave ? "2" : "1");
        boxes.messages.clear();
        drv.vorbereitung();
        ASSERT_EQ(boxes.messages.size(), 1u);
        ASSERT_EQ(boxes.messages[0].text, success_text);
        word = 0;
        sim_clear();
    }

    void new_box_state()
    {
        inputs = rng.next() & 0xFFFF;
        analog[0] = rng.next() % 1100;   // now and then above 1023
        analog[1] = rng.next() % 1100;
        sim_inputs(inputs);
        sim_analog(0, analog[0]);
        sim_analog(1, analog[1]);
    }

    int32_t input_word() const { return static_cast<int32_t>(slave ? inputs : inputs & 0xFF); }
    uint8_t closed(int32_t n) const { return (input_word() >> (n - 1)) & 1; }
    int32_t reading(int32_t channel) const
    {
        return static_cast<int32_t>(std::min(analog[channel == 0 ? 0 : 1], 1023u) >> 2);
    }

    void mismatch(const char* what, long long got, long long expected)
    {
        if (++fig.mismatches <= 10)
            ADD_FAILURE() << what << ": got " << got << ", expected " << expected << " (after " << exchanges
                          << " exchanges)";
    }
    void expect(const char* what, long long got, long long expected)
    {
        if (got != expected)
            mismatch(what, got, expected);
    }

    // One command picked from the mix; returns the exchanges it made.
    unsigned one_command()
    {
        const int32_t kind = rng.in(0, 99);
        if (kind < 25) {
            const int32_t n = rng.in(1, 8), d = rng.in(0, 12) == 0 ? 3 : rng.in(0, 2);
            word = set_motor(word, n, d);
            expect("motor", timed(fig, [&] { return drv.motor(n, d); }), input_word());
            return 1;
        }
        if (kind < 45) {
            const int32_t n = rng.in(1, 16);
            expect("schalter", timed(fig, [&] { return drv.schalter(n); }), closed(n));
            return 1;
        }
        if (kind < 65) {
            const int32_t channel = rng.in(-1, 2);
            if (kind & 1)
                expect("sensor", timed(fig, [&] { return drv.sensor(channel); }), reading(channel));
            else
                expect("poti", timed(fig, [&] { return drv.poti(channel); }), reading(channel));
            return 1;
        }
        if (kind < 70) {
            word = 0;
            expect("allesaus", timed(fig, [&] { return drv.allesaus(); }), input_word());
            return 1;
        }
        if (kind < 80) {
            const int32_t a = rng.in(1, 8), b = rng.in(1, 8);
            snprintf(list, sizeof list, "[%d %d]", a, b);
            word = set_motor(set_motor(word, a, 1), b, 1);
            timed(fig, [&] { drv.einschalten(list); return 0; });
            return 2;
        }
        if (kind < 85) {
            const int32_t n = rng.in(1, 8);
            word = set_motor(word, n, 0);
            timed(fig, [&] { drv.ausschalten(n); return 0; });
            return 1;
        }
        if (kind < 95) {
            const int32_t items[3] = {rng.in(1, 16), rng.in(1, 16), rng.in(1, 16)};
            snprintf(list, sizeof list, "[%d %d %d]", items[0], items[1], items[2]);
            unsigned asked = 0;
            uint8_t any = 0;
            for (int32_t item : items) {
                ++asked;
                if ((any = closed(item)) != 0)
                    break;
            }
            expect("schalter list", timed(fig, [&] { return drv.schalter(list); }), any);
            return asked;
        }
        expect("ausgangzustand", timed(fig, [&] { return drv.ausgangzustand(); }), static_cast<int32_t>(word));
        return 0;
    }

    // Commands until block exchanges are made, then the box's record
    // against the test's: every frame arrived, the last word is the one
    // built. Returns the exchanges made.
    unsigned long run_block(unsigned long block)
    {
        new_box_state();
        sim_clear();
        unsigned long made = 0;
        while (made < block)
            made += one_command();
        exchanges += made;
        expect("frames the box received", sim_count(), static_cast<long long>(made));
        // master only: the frames carry the low byte; the box keeps its
        // high byte from before
        expect("output word at the box", slave ? sim_outputs() : sim_outputs() & 0xFF, slave ? word : word & 0xFF);
        return made;
    }

    driver_library drv;
    message_catcher boxes;
    sequence rng;
    soak_figures fig;
    bool slave = false;
    uint32_t word = 0;
    unsigned inputs = 0;
    unsigned analog[2] = {0, 0};
    unsigned long long exchanges = 0;
    char list[64];
};

// Half the run with the slave box, half without, a vorbereitung between.
TEST_F(serial_soak, mixed_commands_against_the_simulated_box)
{
    const unsigned long total = count_from_environment("RELIABILITY_EXCHANGES", 10000);
    const unsigned long block = 1000;
    // warm-up: both modes once, so that what the process sets up at the
    // first start and the first switch is not counted as growth
    start(false);
    run_block(block);
    start(true);
    run_block(block);
    // The growth is measured over the exchanges only, in two legs: the
    // new start between them (an unload and a load, a message box, a port
    // given back and one opened) is the lifecycle program's business.
    const process_usage before = measure_usage();
    const soak_figures warm = fig;
    const unsigned long long exchanges_before = exchanges;
    const double started_ms = now_ms();
    process_usage leg_start = before;
    process_usage after = before;
    while (exchanges - exchanges_before < total) {
        if (slave && exchanges - exchanges_before >= total / 2) {
            after = add_growth(after, leg_start, measure_usage());
            start(false);
            leg_start = measure_usage();
        }
        run_block(std::min<unsigned long long>(block, total - (exchanges - exchanges_before)));
    }
    const double wall_ms = now_ms() - started_ms;
    after = add_growth(after, leg_start, measure_usage());
    const unsigned long long made = exchanges - exchanges_before;
    const double in_driver_ms = fig.call_ms - warm.call_ms;

    result_row("serial soak: exchanges / commands / wrong readings or frames",
               format("%llu / %llu / %lu", made, fig.calls - warm.calls, fig.mismatches), "0 wrong",
               met(made > 0 && fig.mismatches == 0));
    result_row("serial soak: exchanges per second, in the driver / wall",
               format("%.0f / %.0f (longest command %.1f ms)", made * 1000.0 / std::max(in_driver_ms, 1.0),
                      made * 1000.0 / std::max(wall_ms, 1.0), fig.longest_ms),
               "-", "-");
    EXPECT_EQ(fig.mismatches, 0u);
    EXPECT_LT(fig.longest_ms, call_bound_ms) << "a call that answered took this long";
    expect_no_growth("serial soak", before, after, made / 1000);
}

// The USB driver forwarding a long mix of commands to the recording
// stand-in: every call arrives with the handle and the host's values, and
// every result comes back unchanged. The stand-in keeps only its latest
// calls, so they are checked a batch at a time, every one of them.
TEST(usb_soak, forwarded_calls_to_the_recording_stand_in)
{
    const unsigned long total = count_from_environment("RELIABILITY_USB_CALLS", 20000);
    const unsigned long warm_up = 1000;
    const int32_t handle = 0x4001;
    message_catcher boxes;
    driver_library drv;
    recording_double vendor;
    ASSERT_TRUE(drv.load("usbZendro40.dll")) << "error " << GetLastError();
    ASSERT_TRUE(vendor.attach());
    vendor.reset();
    vendor.set_result(call_open, handle);
    drv.vorbereitung();
    ASSERT_TRUE(boxes.messages.empty());

    sequence rng;
    soak_figures fig;
    // at most one vendor call per driver call: a batch fits the record
    const unsigned long batch = 100;
    static_assert(batch < double_record_size, "a batch of calls must fit the stand-in's record");
    call_list expected = {{call_open, {0, 0}}};   // the calls of this batch
    expected.reserve(batch + 1);
    long long vendor_calls = 1;
    int32_t checked = 0;   // vendor calls checked so far
    size_t lpt_boxes = 0;
    auto note = [&](int32_t function, std::vector<int32_t> args) {
        expected.push_back({function, args});
        ++vendor_calls;
    };
    auto expect = [&](const char* what, long long got, long long want) {
        if (got != want && ++fig.mismatches <= 10)
            ADD_FAILURE() << what << ": got " << got << ", expected " << want << " (call " << fig.calls << ")";
    };
    auto shown = [](const call_list& list, size_t k) {
        std::ostringstream text;
        if (k < list.size())
            text << list[k];
        else
            text << "no call";
        return text.str();
    };
    // the vendor calls since the last check against the ones sent
    auto check_batch = [&] {
        const call_list recorded = vendor.calls_since(checked);
        for (size_t k = 0; k < std::max(recorded.size(), expected.size()); ++k) {
            if (k < recorded.size() && k < expected.size() && recorded[k] == expected[k])
                continue;
            if (++fig.mismatches <= 10)
                ADD_FAILURE() << "vendor call " << checked + static_cast<int32_t>(k) << ": "
                              << shown(recorded, k) << ", expected " << shown(expected, k);
        }
        checked = vendor.call_count();
        expected.clear();
    };

    process_usage before = {};
    soak_figures warm;
    double started_ms = 0;
    for (unsigned long i = 0; i < warm_up + total; ++i) {
        if (i % batch == 0)
            check_batch();
        if (i == warm_up) {
            before = measure_usage();
            warm = fig;
            started_ms = now_ms();
        }
        const int32_t value = static_cast<int32_t>(rng.next());
        const int32_t a = static_cast<int32_t>(rng.next()), b = static_cast<int32_t>(rng.next());
        switch (rng.in(0, 8)) {
        case 0:
            timed(fig, [&] { drv.einschalten(a); return 0; });
            note(call_set_lamp, {handle, a, 1});
            break;
        case 1:
            timed(fig, [&] { drv.ausschalten(a); return 0; });
            note(call_set_lamp, {handle, a, 0});
            break;
        case 2:
            vendor.set_result(call_set_motors, value);
            expect("allesaus", timed(fig, [&] { return drv.allesaus(); }), value);
            note(call_set_motors, {handle, 0});
            break;
        case 3:
            vendor.set_result(call_set_motor, value);
            expect("motor", timed(fig, [&] { return drv.motor(a, b); }), value);
            note(call_set_motor, {handle, a, b});
            break;
        case 4:
            vendor.set_result(call_get_motors, value);
            expect("ausgangzustand", timed(fig, [&] { return drv.ausgangzustand(); }), value);
            note(call_get_motors, {handle});
            break;
        case 5: {
            const int32_t result = (value & 3) == 0 ? 0 : value;
            vendor.set_result(call_get_input, result);
            expect("schalter", timed(fig, [&] { return drv.schalter(a); }), result != 0 ? 1 : 0);
            note(call_get_input, {handle, a});
            break;
        }
        case 6:
            vendor.set_result(call_get_analog, value);
            expect("sensor", timed(fig, [&] { return drv.sensor(a); }), value);
            note(call_get_analog, {handle, a});
            break;
        case 7:
            vendor.set_result(call_get_analog, value);
            expect("poti", timed(fig, [&] { return drv.poti(a); }), value);
            note(call_get_analog, {handle, a});
            break;
        default:
            expect("gib_fehler", timed(fig, [&] { return drv.gib_fehler(); }), 0);
            break;
        }
        // now and then the two commands that make no vendor call but wait
        // or show a box
        if (i % 2000 == 500) {
            timed(fig, [&] { drv.pause(0); return 0; });
            timed(fig, [&] { drv.lpt(); return 0; });
            lpt_boxes += boxes.messages.size();
            boxes.messages.clear();
        }
    }
    check_batch();
    const double wall_ms = now_ms() - started_ms;
    const process_usage after = measure_usage();
    const double in_driver_ms = fig.call_ms - warm.call_ms;
    const unsigned long long calls = fig.calls - warm.calls;

    EXPECT_EQ(vendor.call_count(), vendor_calls) << "every forwarded call reached the vendor library once";
    EXPECT_EQ(checked, vendor_calls) << "every vendor call was checked";
    EXPECT_EQ(lpt_boxes, (warm_up + total + 1499) / 2000) << "one lpt box each time";
    drv.unload();
    EXPECT_EQ(vendor.call_count(), vendor_calls + 1) << "unload closes the interface";
    EXPECT_EQ(vendor.calls_since(checked), (call_list{{call_close, {handle}}})) << "unload closes the interface";
    vendor.release();
    for (const std::string& v : drv.violations)
        ADD_FAILURE() << v;

    result_row("USB soak: forwarded calls / wrong results or vendor calls",
               format("%llu / %lu (all %d vendor calls checked, arguments included)", calls, fig.mismatches, checked),
               "0 wrong", met(calls > 0 && fig.mismatches == 0));
    result_row("USB soak: calls per second, in the driver / wall",
               format("%.0f / %.0f (longest call %.1f ms, pause and lpt included)",
                      calls * 1000.0 / std::max(in_driver_ms, 1.0), calls * 1000.0 / std::max(wall_ms, 1.0),
                      fig.longest_ms),
               "-", "-");
    EXPECT_EQ(fig.mismatches, 0u);
    expect_no_growth("USB soak", before, after, calls / 1000);
}

}
