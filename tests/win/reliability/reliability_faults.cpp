// comZendro.dll against a box that misbehaves: silent, answering in part,
// late, with bytes that make no sense, unasked chatter, falling silent in
// the middle of a list and coming back, and a cable pulled while the port
// is open. For every fault injected: the driver neither crashes nor waits
// beyond the exchange time-outs (checked with a lot of slack), every
// command gives what it gives when the box does not answer (131071, 32767,
// false), and the first clean exchange afterwards reads the box correctly.
//
// Each fault that passed all its checks counts as survived; the totals go
// out as rows of the reliability table at the end.
#include "serial_fixture.h"

#include <stdio.h>

#include <algorithm>

#include <windows.h>

#include "import_patch.h"
#include "reliability.h"

namespace {

const int32_t no_reply = 131071;
const int32_t no_analog = 32767;

// The driver's port time-outs: a write may take 1 ms a byte plus 10 ms, a
// read 4 ms a byte of the reply plus 30 ms. An exchange against a box that
// does not answer ends within the two; a busy machine under Wine adds its
// own delays (a partial reply has been seen to take 220 ms), so each
// exchange is given this much on top before it counts as hanging.
const double exchange_slack_ms = 500;
// vorbereitung also shows its message box, a window that Wine makes and
// takes down through its server: on two busy cores that alone has been
// seen to take longer than an exchange's slack
const double message_box_slack_ms = 1000;

struct fault_tally {
    unsigned long injected = 0;
    unsigned long survived = 0;
    double longest_exchange_ms = 0;   // the longest command of one exchange
};
fault_tally tally;

class tally_report : public testing::Environment {
public:
    void TearDown() override
    {
        result_row("faults of the box and the line: survived / injected",
                   format("%lu / %lu", tally.survived, tally.injected), "all",
                   met(tally.injected > 0 && tally.survived == tally.injected));
        result_row("faults: longest command of one exchange", format("%.1f ms", tally.longest_exchange_ms), "-", "-");
    }
};
testing::Environment* const report = testing::AddGlobalTestEnvironment(new tally_report);

// Writes of the driver, watched through its import table: at a chosen
// write a fault plan goes to the box first, so that a box can fall silent
// in the middle of a list, after the items before it were answered.
BOOL (WINAPI* real_write_file)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
unsigned writes_seen;
unsigned fault_at_write;
std::string plan_at_write;

// A write that goes wrong at this end, for the driver's next write: the
// adapter pulled or the line gone (the write fails with that error), or a
// write whose time-out ran out (it succeeds with part of the request or
// none of it sent).
enum class write_fault { none, fails, first_byte_only, nothing_sent };
write_fault next_write_fault = write_fault::none;
DWORD write_fault_error = 0;

BOOL WINAPI watch_write_file(HANDLE h, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (++writes_seen == fault_at_write)
        sim_fault(plan_at_write.c_str());
    const write_fault fault = next_write_fault;
    next_write_fault = write_fault::none;
    switch (fault) {
    case write_fault::fails:
        if (written != nullptr)
            *written = 0;
        SetLastError(write_fault_error);
        return FALSE;
    case write_fault::first_byte_only:
        return real_write_file(h, data, size < 1 ? size : 1, written, overlapped);
    case write_fault::nothing_sent:
        if (written != nullptr)
            *written = 0;
        return TRUE;
    case write_fault::none:
        break;
    }
    return real_write_file(h, data, size, written, overlapped);
}

// The box's state for the clean readings, and a second one to tell a fresh
// reading from one left over from before the fault.
struct box_values {
    unsigned inputs;
    unsigned analog0, analog1;
};
const box_values first_values = {0xA55A, 700, 333};
const box_values second_values = {0x3CC3, 1000, 8};

// The four frames, and the command that makes each.
struct frame_case {
    const char* name;
    const char* slave;       // the INI setting that selects the frame
    bool analog;
    int32_t channel;
    unsigned request_length;
    unsigned reply_length;
};
const frame_case frame_cases[] = {
    {"digital, master only", "1", false, 0, 2, 1},
    {"digital, master and slave", "2", false, 0, 3, 2},
    {"analog, master only", "1", true, 0, 2, 3},
    {"analog, master and slave", "2", true, 1, 3, 4},
};

// the frames of the same slave setting as f
const frame_case& digital_frame(const frame_case& f) { return frame_cases[f.slave[0] == '1' ? 0 : 1]; }
const frame_case& analog_frame(const frame_case& f) { return frame_cases[f.slave[0] == '1' ? 2 : 3]; }

// how long one exchange of the frame may take by the port's time-outs
double exchange_time_out_ms(const frame_case& f)
{
    return (10.0 + 1.0 * f.request_length) + (30.0 + 4.0 * f.reply_length);
}

// a call of so many exchanges of the frame counts as hanging beyond this
double exchanges_bound_ms(const frame_case& f, unsigned exchanges)
{
    return exchanges * (exchange_time_out_ms(f) + exchange_slack_ms);
}

class fault_test : public serial_test {
protected:
    void SetUp() override
    {
        writes_seen = 0;
        fault_at_write = 0;
        next_write_fault = write_fault::none;
        serial_test::SetUp();
        release_escape();
    }

    void after_load() override
    {
        real_write_file = reinterpret_cast<decltype(real_write_file)>(
            patch_import(drv.module, "KERNEL32.dll", "WriteFile", reinterpret_cast<void*>(watch_write_file)));
        ASSERT_NE(real_write_file, nullptr);
    }

    void TearDown() override
    {
        close_case();
        release_escape();
        serial_test::TearDown();
    }

    // One fault: counted when injected, survived when its case closes with
    // every check passed.
    void inject(const std::string& name)
    {
        close_case();
        ++tally.injected;
        case_name = name;
        case_ok = true;
        case_open = true;
    }
    void inject_plan(const std::string& name, const std::string& plan)
    {
        inject(name + " [" + plan + "]");
        check(sim_fault(plan.c_str()), "the box simulator took the plan");
    }
    void close_case()
    {
        if (case_open && case_ok)
            ++tally.survived;
        case_open = false;
    }
    void check(bool ok, const std::string& what)
    {
        if (!ok) {
            case_ok = false;
            ADD_FAILURE() << case_name << ": " << what;
        }
    }
    template <typename T>
    void check_eq(T got, T expected, const std::string& what)
    {
        if (got != expected)
            check(false, what + ": got " + std::to_string(got) + ", expected " + std::to_string(expected));
    }

    // A command run against the clock: it must end within the time-outs of
    // the exchanges it makes, each of frame f, plus their slack.
    template <typename F>
    auto timed(const std::string& what, const frame_case& f, unsigned exchanges, F call, double more_ms = 0)
        -> decltype(call())
    {
        double took = 0;
        auto result = timed_within(what, exchanges_bound_ms(f, exchanges) + more_ms, call, took);
        if (exchanges == 1)
            tally.longest_exchange_ms = std::max(tally.longest_exchange_ms, took);
        return result;
    }
    template <typename F>
    auto timed_within(const std::string& what, double bound_ms, F call, double& took) -> decltype(call())
    {
        const double start = now_ms();
        auto result = call();
        took = now_ms() - start;
        if (took > bound_ms)
            check(false, what + " took " + std::to_string(took) + " ms, more than " +
                             std::to_string(bound_ms) + " ms");
        return result;
    }

    // pause n lasts n tenths of a second; against a silent box the exchange
    // under way when the time is up may still run to its time-out, and the
    // one before it, which found the time not yet up
    template <typename F>
    void timed_pause(const std::string& what, double pause_ms, const frame_case& f, F call)
    {
        double took = 0;
        timed_within(what, pause_ms + exchanges_bound_ms(f, 2), call, took);
    }

    void set_box(const box_values& v)
    {
        sim_inputs(v.inputs);
        sim_analog(0, v.analog0);
        sim_analog(1, v.analog1);
    }

    // master only: the one-byte reply has no inputs 9-16
    static int32_t digital_reading(const box_values& v, const frame_case& f)
    {
        return static_cast<int32_t>(f.slave[0] == '1' ? v.inputs & 0xFF : v.inputs);
    }
    static int32_t analog_reading(const box_values& v, int32_t channel)
    {
        return static_cast<int32_t>((channel == 0 ? v.analog0 : v.analog1) >> 2);
    }
    static int32_t clean_reading(const box_values& v, const frame_case& f)
    {
        return f.analog ? analog_reading(v, f.channel) : digital_reading(v, f);
    }

    // the command of the frame that meets the fault (motor for the
    // digital frames, poti for the analog ones)
    int32_t faulted_call(const frame_case& f)
    {
        return timed(std::string("the faulted ") + f.name + " exchange", f, 1, [&] {
            return f.analog ? drv.poti(f.channel) : drv.motor(1, 1);
        });
    }

    // the first clean exchange of the frame, and one of the other kind
    void expect_clean_readings(const box_values& v, const frame_case& f)
    {
        const int32_t reading = timed("a clean exchange", f, 1, [&] {
            return f.analog ? drv.sensor(f.channel) : drv.allesaus();
        });
        check_eq(reading, clean_reading(v, f), std::string("first clean ") + f.name + " reading");
        if (f.analog)
            check_eq(drv.allesaus(), digital_reading(v, f), "clean digital reading after it");
        else
            check_eq(drv.sensor(0), analog_reading(v, 0), "clean analog reading after it");
    }

    void prepare_for(const frame_case& f)
    {
        boxes.messages.clear();
        sim_fault("none");
        set_box(first_values);
        prepare(f.slave);
    }

    std::string case_name;
    bool case_ok = true;
    bool case_open = false;
};

TEST_F(fault_test, silent_box_on_each_frame)
{
    for (const frame_case& f : frame_cases) {
        prepare_for(f);
        inject_plan(f.name, "silent 1");
        check_eq(faulted_call(f), f.analog ? no_analog : no_reply, "reading of a silent box");
        expect_clean_readings(first_values, f);
    }
}

// The request does not get out whole: the exchange is one without a reply,
// over within the exchange's time-outs, and the first clean exchange after
// it reads the box (a part of a request that did get out must not spoil
// it). What each gives and how long it took is printed.
TEST_F(fault_test, writes_that_fail_or_end_early_on_each_frame)
{
    const struct {
        const char* name;
        write_fault fault;
        DWORD error;
    } cases[] = {
        {"write fails, adapter pulled (error 31)", write_fault::fails, ERROR_GEN_FAILURE},
        {"write fails, line gone (error 21)", write_fault::fails, ERROR_NOT_READY},
        {"write ends after the first byte", write_fault::first_byte_only, 0},
        {"write ends with nothing sent", write_fault::nothing_sent, 0},
    };
    for (const auto& c : cases) {
        for (const frame_case& f : frame_cases) {
            prepare_for(f);
            inject(std::string(f.name) + " [" + c.name + "]");
            writes_seen = 0;
            next_write_fault = c.fault;
            write_fault_error = c.error;
            const double start = now_ms();
            const int32_t reading = faulted_call(f);
            const double took = now_ms() - start;
            check(writes_seen >= 1 && next_write_fault == write_fault::none, "the exchange wrote");
            check_eq(reading, f.analog ? no_analog : no_reply, "reading after the write went wrong");
            printf("%s, %s: %d after %.1f ms\n", c.name, f.name, static_cast<int>(reading), took);
            expect_clean_readings(first_values, f);
            // the clean exchanges hold the link again: the port is kept
            port_watch_reset();
            drv.vorbereitung();
            check(opened_names().empty() && port_closes().empty(), "a link held again is kept as it is");
        }
    }
}

TEST_F(fault_test, partial_replies_on_each_frame)
{
    for (const frame_case& f : frame_cases) {
        // a one-byte reply cannot come in part: that is the silent box
        for (unsigned sent = 1; sent < f.reply_length; ++sent) {
            prepare_for(f);
            inject_plan(f.name, "partial " + std::to_string(sent) + " 1");
            check_eq(faulted_call(f), f.analog ? no_analog : no_reply, "reading of a partial reply");
            expect_clean_readings(first_values, f);
        }
    }
}

// A reply of the wrong bytes is an answer all the same: the box is not
// identified, so the driver reads what came. Too few bytes are no answer;
// bytes beyond the frame must not spill into the next reading.
TEST_F(fault_test, garbage_replies_on_each_frame)
{
    const struct {
        unsigned frame;          // index into frame_cases
        const char* bytes;
        int32_t reading;
    } cases[] = {
        {0, "3C", 0x3C},
        {0, "3CFFFFFFFFFF", 0x3C},
        {1, "3C", no_reply},
        {1, "3CC3", 0xC33C},
        {1, "3CC3FFFF00C2", 0xC33C},
        {2, "0102", no_analog},
        {2, "00FFFF", 255},          // above 1023: 1023
        {2, "000123", 72},           // 291
        {2, "0001230405", 72},
        {3, "000001", no_analog},
        {3, "AAAA0210", 132},        // 528
        {3, "AAAA0210FFFFFFFF", 132},
    };
    for (const auto& c : cases) {
        const frame_case& f = frame_cases[c.frame];
        prepare_for(f);
        inject_plan(f.name, std::string("garbage ") + c.bytes + " 1");
        check_eq(faulted_call(f), c.reading, "reading of the garbage");
        expect_clean_readings(first_values, f);
    }
}

// A reply after the read time-out is no reply; when it comes in later it
// waits in the receive queue and must not pass for the next reading, which
// the box state changed in between makes visible.
TEST_F(fault_test, replies_after_the_time_out_on_each_frame)
{
    const unsigned late_ms = 250;
    for (const frame_case& f : frame_cases) {
        prepare_for(f);
        inject_plan(f.name, "late " + std::to_string(late_ms) + " 1");
        check_eq(faulted_call(f), f.analog ? no_analog : no_reply, "reading of a late reply");
        check(sim_drain(), "the late reply came onto the line");
        set_box(second_values);
        expect_clean_readings(second_values, f);
    }
}

// Slightly late, within the time-out: on a loaded machine it may still
// miss the read, but it is never misread.
TEST_F(fault_test, replies_just_late_are_read_or_missed_never_misread)
{
    for (const frame_case& f : frame_cases) {
        prepare_for(f);
        inject_plan(f.name, "late 3 1");
        const int32_t reading = faulted_call(f);
        const int32_t missed = f.analog ? no_analog : no_reply;
        check(reading == missed || reading == clean_reading(first_values, f),
              "reading " + std::to_string(reading) + " is neither the value nor no reply");
        check(sim_drain(), "the reply came onto the line");
        expect_clean_readings(first_values, f);
    }
}

TEST_F(fault_test, unasked_bytes_between_commands_are_dropped)
{
    for (const frame_case& f : frame_cases) {
        prepare_for(f);
        for (const char* bytes : {"00", "C1", "FFFF", "5AA55AA55AA5"}) {
            inject(std::string(f.name) + " [send " + bytes + "]");
            check(sim_send(bytes), "the box simulator sent the bytes");
            expect_clean_readings(first_values, f);
        }
        // far more than any one reply (the simulator sends at most 256
        // bytes a command)
        const std::string lots(512, 'E');
        inject(std::string(f.name) + " [send 512 bytes]");
        check(sim_send(lots.c_str()) && sim_send(lots.c_str()), "the box simulator sent the bytes");
        expect_clean_readings(first_values, f);
    }
}

// Every command against a box that has stopped answering altogether: what
// each gives when the box does not answer, and all of it within the
// time-outs; then the box comes back.
TEST_F(fault_test, every_command_while_the_box_is_silent)
{
    for (const char* slave : {"1", "2"}) {
        const frame_case& f = frame_cases[slave[0] == '1' ? 0 : 1];
        prepare_for(f);
        inject_plan(std::string("every command, slave ") + slave, "silent 0");
        const frame_case& a = analog_frame(f);
        check_eq(timed("motor", f, 1, [&] { return drv.motor(2, 2); }), no_reply, "motor");
        check_eq(timed("allesaus", f, 1, [&] { return drv.allesaus(); }), no_reply, "allesaus");
        check_eq(timed("motor", f, 1, [&] { return drv.motor(3, 1); }), no_reply, "motor");
        check_eq(timed("schalter 2", f, 1, [&] { return drv.schalter(2); }), uint8_t(0), "schalter, input 2 closed");
        check_eq(timed("schalter list", f, 3, [&] { return drv.schalter("[2 4 5]"); }), uint8_t(0), "schalter list");
        check_eq(timed("sensor", a, 1, [&] { return drv.sensor(0); }), no_analog, "sensor");
        check_eq(timed("poti", a, 1, [&] { return drv.poti(7); }), no_analog, "poti");
        timed("einschalten list", f, 4, [&] { drv.einschalten("[1 2 3 4]"); return 0; });
        timed("ausschalten", f, 1, [&] { drv.ausschalten(2); return 0; });
        timed_pause("pause 1", 100, f, [&] { drv.pause(1); return 0; });
        check_eq(drv.ausgangzustand(), 0x51, "the output word the driver last set");
        check_eq(drv.gib_fehler(), 0, "gib_fehler");
        check(sim_fault("none"), "the box answers again");
        check_eq(drv.allesaus(), digital_reading(first_values, f), "first reading after the box came back");
        check_eq(sim_outputs(), 0L, "the box took the switched-off word");
        check_eq(drv.sensor(1), analog_reading(first_values, 1), "analog reading after the box came back");
    }
}

// The box falls silent after the first item of a list and comes back for
// the last: every item still makes its exchange with the word as it stands,
// the word ends as if every item had been answered, and the next command
// reads the box.
TEST_F(fault_test, box_falls_silent_in_the_middle_of_a_list_and_comes_back)
{
    const struct {
        const char* slave;
        const char* list;
        bool switch_on;
        uint32_t word_before;
        std::vector<std::string> frames;
        uint32_t word_after;
    } cases[] = {
        {"1", "[1 2 3 4]", true, 0, {"C101", "C105", "C115", "C155"}, 0x55},
        {"2", "[1 5 6 8]", true, 0, {"C20100", "C20101", "C20105", "C20145"}, 0x4501},
        {"1", "[4 3 2 1]", false, 0xAA, {"C12A", "C10A", "C102", "C100"}, 0},
    };
    for (const auto& c : cases) {
        const frame_case& f = frame_cases[c.slave[0] == '1' ? 0 : 1];
        prepare_for(f);
        // reach the starting word with answered exchanges, then watch
        for (int m = 1; m <= 4; ++m)
            if (c.word_before & (2u << (2 * (m - 1))))
                drv.motor(m, 2);
        check_eq(static_cast<uint32_t>(drv.ausgangzustand()), c.word_before, "starting word");
        sim_clear();
        inject(std::string(c.list) + " silent at items 2 and 3");
        writes_seen = 0;
        fault_at_write = 2;
        plan_at_write = "silent 2";
        timed(c.list, f, 4, [&] {
            if (c.switch_on)
                drv.einschalten(c.list);
            else
                drv.ausschalten(c.list);
            return 0;
        });
        fault_at_write = 0;
        check_eq(writes_seen, 4u, "one exchange per item");
        check(frames() == c.frames, std::string("frames of ") + c.list);
        check_eq(static_cast<uint32_t>(drv.ausgangzustand()), c.word_after, "word after the list");
        check_eq(static_cast<uint32_t>(sim_outputs()), c.word_after & (f.slave[0] == '1' ? 0xFFu : 0xFFFFu),
                 "the box has the last word");
        expect_clean_readings(first_values, f);
    }
}

// schalter over a list while the box is silent for some items: an item that
// got no answer reads open, the items after it are still queried.
TEST_F(fault_test, schalter_list_with_silent_items)
{
    const struct {
        const char* list;
        unsigned inputs;
        unsigned silent_from_write;   // 1 = the first item
        unsigned silent_items;
        uint8_t closed;
        unsigned exchanges;
    } cases[] = {
        {"[1 2 3]", 0x04, 1, 2, 1, 3},   // 1, 2 unanswered; 3 answered closed
        {"[3 1]", 0x04, 1, 1, 0, 2},     // 3 closed but unanswered; 1 open
        {"[3 1 2]", 0x05, 1, 1, 1, 2},   // 3 unanswered; 1 answered closed; 2 not queried
        {"[1 2 3]", 0x06, 2, 1, 1, 3},   // 1 open; 2 closed but unanswered; 3 closed
    };
    for (const auto& c : cases) {
        prepare_for(frame_cases[0]);
        sim_inputs(c.inputs);
        sim_clear();
        inject(std::string("schalter ") + c.list + " with silent items");
        writes_seen = 0;
        fault_at_write = c.silent_from_write;
        plan_at_write = "silent " + std::to_string(c.silent_items);
        const uint8_t closed = timed(c.list, frame_cases[0], c.exchanges, [&] { return drv.schalter(c.list); });
        fault_at_write = 0;
        sim_fault("none");
        check_eq(closed, c.closed, std::string("schalter ") + c.list);
        check_eq(writes_seen, c.exchanges, "exchanges made");
        check_eq(drv.schalter(3), uint8_t((c.inputs >> 2) & 1), "next schalter reads the box");
    }
}

// pause against a silent box still ends by time, and Escape still ends it.
TEST_F(fault_test, pause_while_the_box_is_silent)
{
    prepare_for(frame_cases[1]);
    inject_plan("pause 3", "silent 0");
    const double start = now_ms();
    timed_pause("pause 3", 300, frame_cases[1], [&] { drv.pause(3); return 0; });
    const double took = now_ms() - start;
    check(took > 250, "pause 3 ended early, after " + std::to_string(took) + " ms");
    {
        escape_watchdog guard(20000);
        press_escape();
        timed("pause 1e300 ended by Escape", frame_cases[1], 5, [&] { drv.pause(1e300); return 0; });
        check(!guard.fired(), "the Escape pressed before the call ended the wait");
    }
    release_escape();
    sim_fault("none");
    expect_clean_readings(first_values, frame_cases[1]);
}

// The probe of vorbereitung meets the faults: no answer or a part of one is
// a failed start (port closed, the failure message); any whole answer, even
// garbage, is a start. Then a clean vorbereitung starts again. Each faulted
// probe comes from a freshly loaded driver, which holds no port: a driver
// switching from a port it holds would first send that port its
// switch-off frame, and here both names lead to the one simulated box.
TEST_F(fault_test, faults_at_the_probe)
{
    const struct {
        const char* slave;
        const char* plan;
        bool starts;
    } cases[] = {
        {"1", "silent 1", false},   {"2", "silent 1", false},       {"2", "partial 1 1", false},
        {"1", "late 250 1", false}, {"2", "late 250 1", false},     {"1", "garbage FF 1", true},
        {"2", "garbage 00 1", false}, {"2", "garbage FFFFFFFF 1", true},
    };
    for (const auto& c : cases) {
        reload();
        sim_fault("none");
        set_box(first_values);
        sim_slave(c.slave[0] == '2');
        use_port("COM5", c.slave);
        boxes.messages.clear();
        port_watch_reset();
        inject_plan(std::string("probe, slave ") + c.slave, c.plan);
        timed("vorbereitung", frame_cases[c.slave[0] == '1' ? 0 : 1], 1, [&] { drv.vorbereitung(); return 0; },
              message_box_slack_ms);
        check_eq(boxes.messages.size(), size_t(1), "one message");
        if (!boxes.messages.empty())
            check(boxes.messages[0].text == (c.starts ? std::string(success_text) : no_reply_message()),
                  "message: " + boxes.messages[0].text);
        check(opened_names() == std::vector<std::string>{"COM5"}, "the faulted probe opens its port");
        check_eq(port_closes().size(), size_t(c.starts ? 0 : 1), "a failed start gives its port back");
        if (!c.starts)
            check_eq(drv.allesaus(), no_reply, "no port after a failed start");
        check(sim_drain(), "whatever came late is on the line");
        if (c.starts)
            reload();
        boxes.messages.clear();
        drv.vorbereitung();
        check(boxes.messages.size() == 1 && boxes.messages[0].text == success_text, "a clean start after it");
        expect_clean_readings(first_values, frame_cases[c.slave[0] == '1' ? 0 : 1]);
    }
}

// The cable is pulled while the port is open: every command comes back
// with no reply within the time-outs; a vorbereitung while the line is
// down gives the dead handle back and starts nothing; the line plugged in
// again behind the same name works after the next vorbereitung, which
// opens and probes it as on a first call.
TEST_F(fault_test, line_vanishes_while_open_and_comes_back)
{
    for (const frame_case& f : {frame_cases[0], frame_cases[3]}) {
        prepare_for(f);
        drv.motor(2, 1);
        inject(std::string("hangup, ") + f.name);
        check(sim_hangup(), "the box simulator pulled the cable");
        const frame_case& d = digital_frame(f);
        const frame_case& a = analog_frame(f);
        check_eq(timed("motor", d, 1, [&] { return drv.motor(1, 1); }), no_reply, "motor");
        check_eq(timed("allesaus", d, 1, [&] { return drv.allesaus(); }), no_reply, "allesaus");
        check_eq(timed("schalter", d, 2, [&] { return drv.schalter("[1 2]"); }), uint8_t(0), "schalter");
        check_eq(timed("sensor", a, 1, [&] { return drv.sensor(f.channel); }), no_analog, "sensor");
        timed("einschalten", d, 3, [&] { drv.einschalten("[1 3 4]"); return 0; });
        timed_pause("pause", 100, d, [&] { drv.pause(1); return 0; });
        check_eq(drv.ausgangzustand(), 0x51, "the word the driver set");
        check_eq(drv.gib_fehler(), 0, "gib_fehler");

        boxes.messages.clear();
        port_watch_reset();
        timed("vorbereitung with the line down", digital_frame(f), 1, [&] { drv.vorbereitung(); return 0; });
        check(boxes.messages.size() == 1 && is_failure_message(boxes.messages[0].text),
              "no success without a line, and why: " + describe_messages());
        check(port_closes().size() >= 1 && port_closes()[0].name == "COM5", "the dead handle given back");
        check_eq(drv.allesaus(), no_reply, "still no reply");

        check(sim_line_up(), "the box simulator plugged a line in");
        boxes.messages.clear();
        port_watch_reset();
        drv.vorbereitung();
        check(boxes.messages.size() == 1 && boxes.messages[0].text == success_text,
              "vorbereitung on the new line: " + describe_messages());
        check(opened_names() == std::vector<std::string>{"COM5"}, "the same name opens the new line");
        expect_clean_readings(first_values, f);
    }
}

// The cable is pulled and the host unloads the driver: closing a dead port
// must not take the host down; a fresh load finds the line again.
TEST_F(fault_test, line_vanishes_then_the_host_unloads)
{
    prepare_for(frame_cases[1]);
    inject("hangup, then unload");
    check(sim_hangup(), "the box simulator pulled the cable");
    check_eq(drv.allesaus(), no_reply, "allesaus");
    drv.unload();
    check(sim_line_up(), "the box simulator plugged a line in");
    load_driver();
    boxes.messages.clear();
    drv.vorbereitung();
    check(boxes.messages.size() == 1 && boxes.messages[0].text == success_text,
          "vorbereitung after reload: " + describe_messages());
    expect_clean_readings(first_values, frame_cases[1]);
}

}
