/*
 * The USB driver's commands and its life in the host, against the recording
 * stand-in for Zendro40.DLL: which vendor calls each command makes, with
 * which handle and arguments, what it hands back to the host, when the
 * interface is opened and closed, and the two message boxes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "message_catcher.h"
#include "recording_double.h"

namespace {

// The one result of the open call that these tests treat as a failure; the cast keeps its bit
// pattern in the signed type the vendor calls use.
const int32_t open_failed = static_cast<int32_t>(0xE0000001u);
const char list_text[] = "[1 2 3]";
// A command given a list instead of a number is expected to pass the address of the text on as
// that number, so the rows with a list compare against this.
const int32_t list_address = static_cast<int32_t>(driver_library::address(list_text));

vendor_call open_call() { return {call_open, {0, 0}}; }
vendor_call close_call(int32_t handle) { return {call_close, {handle}}; }

// Expects exactly one box. The ASSERT leaves only this helper, which keeps messages[0] from being
// read when there is none; the calling test goes on.
void expect_host_message(const std::vector<caught_message>& messages, const char* text)
{
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text);
    EXPECT_EQ(messages[0].caption, "Karvi 2.0");
    EXPECT_TRUE(messages[0].ok_only);
    EXPECT_FALSE(messages[0].has_owner);
    EXPECT_FALSE(messages[0].has_icon);
}

/* ---- every command, in each state the handle can be in ---- */

const int32_t vendor_result = 0x5A5A1234;

// One command and all it may cause. The captureless lambdas convert to one plain function pointer
// type, so commands with different signatures fit in one table; those without a result return 0u
// and have has_result false.
struct command_case {
    const char* name;
    uint32_t (*call)(driver_library&);
    int32_t function;                 /* 0: no vendor call */
    std::vector<int32_t> args;        /* after the handle */
    bool has_result;
    // For schalter this is 1, not vendor_result, because the driver turns the vendor's number into
    // true or false.
    int32_t result;                   /* what the host gets, the vendor returning vendor_result */
    const char* message;              /* the box it shows, if any */
};

// Values such as lamp -7, motor 0x7FFFFFFF and sensor 9 are expected to reach the vendor
// unchanged: the driver does no range check of its own. allesaus is a single call_set_motors with
// 0, not one call for each output.
const command_case command_cases[] = {
    {"einschalten 3", [](driver_library& d) { d.einschalten(3); return 0u; },
     call_set_lamp, {3, 1}, false, 0, nullptr},
    {"ausschalten 3", [](driver_library& d) { d.ausschalten(3); return 0u; },
     call_set_lamp, {3, 0}, false, 0, nullptr},
    {"einschalten -7", [](driver_library& d) { d.einschalten(-7); return 0u; },
     call_set_lamp, {-7, 1}, false, 0, nullptr},
    {"einschalten list", [](driver_library& d) { d.einschalten(list_text); return 0u; },
     call_set_lamp, {list_address, 1}, false, 0, nullptr},
    {"ausschalten list", [](driver_library& d) { d.ausschalten(list_text); return 0u; },
     call_set_lamp, {list_address, 0}, false, 0, nullptr},
    {"allesaus", [](driver_library& d) { return static_cast<uint32_t>(d.allesaus()); },
     call_set_motors, {0}, true, vendor_result, nullptr},
    {"motor 5 2", [](driver_library& d) { return static_cast<uint32_t>(d.motor(5, 2)); },
     call_set_motor, {5, 2}, true, vendor_result, nullptr},
    {"motor out of range", [](driver_library& d) { return static_cast<uint32_t>(d.motor(0x7FFFFFFF, -1)); },
     call_set_motor, {0x7FFFFFFF, -1}, true, vendor_result, nullptr},
    {"ausgangzustand", [](driver_library& d) { return static_cast<uint32_t>(d.ausgangzustand()); },
     call_get_motors, {}, true, vendor_result, nullptr},
    {"schalter 4", [](driver_library& d) { return static_cast<uint32_t>(d.schalter(4)); },
     call_get_input, {4}, true, 1, nullptr},
    {"schalter list", [](driver_library& d) { return static_cast<uint32_t>(d.schalter(list_text)); },
     call_get_input, {list_address}, true, 1, nullptr},
    {"sensor 0", [](driver_library& d) { return static_cast<uint32_t>(d.sensor(0)); },
     call_get_analog, {0}, true, vendor_result, nullptr},
    {"sensor 9", [](driver_library& d) { return static_cast<uint32_t>(d.sensor(9)); },
     call_get_analog, {9}, true, vendor_result, nullptr},
    {"poti 1", [](driver_library& d) { return static_cast<uint32_t>(d.poti(1)); },
     call_get_analog, {1}, true, vendor_result, nullptr},
    {"poti -1", [](driver_library& d) { return static_cast<uint32_t>(d.poti(-1)); },
     call_get_analog, {-1}, true, vendor_result, nullptr},
    {"lpt", [](driver_library& d) { d.lpt(); return 0u; },
     0, {}, false, 0, "Befehl LPT beim TAURA wirkungslos"},
    {"gib_fehler", [](driver_library& d) { return static_cast<uint32_t>(d.gib_fehler()); },
     0, {}, true, 0, nullptr},
};

// A way to bring the driver to a certain handle before the commands run.
struct handle_state {
    const char* name;
    std::vector<int32_t> open_results;    /* one vorbereitung per entry */
    int32_t handle;                       /* what the commands must pass */
};

// Commands are not held back without an open interface: they pass 0 before the first vorbereitung,
// and after a failed one the failure value itself. After two opens the newer handle counts.
const handle_state handle_states[] = {
    {"before_vorbereitung", {}, 0},
    {"after_failed_open", {open_failed}, open_failed},
    {"after_two_opens", {0x11, 0x22}, 0x22},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of handle_state;
// without it a failure would show the state's raw bytes.
void PrintTo(const handle_state& state, std::ostream* out)
{
    *out << state.name;
}

class usb_command : public usb_driver_test, public testing::WithParamInterface<handle_state> {};

TEST_P(usb_command, makes_exactly_its_vendor_call_with_the_current_handle)
{
    // A failed open shows a box, so a catcher is alive for each vorbereitung. What it caught is
    // not checked here but in the opening and closing test.
    for (int32_t result : GetParam().open_results) {
        message_catcher catcher;
        vendor.set_result(call_open, result);
        driver.vorbereitung();
    }
    for (const command_case& c : command_cases) {
        SCOPED_TRACE(c.name);
        // The reset also sets the results back to 0, so they have to be set after it, for each
        // command anew.
        vendor.reset();
        // Every function gets the same nonzero result, so a 0 handed back cannot pass for the
        // vendor's. The low byte of vendor_result is 0x34, so a schalter that passed it on raw
        // would fail against the expected 1.
        for (int32_t f = call_open; f <= call_get_analog; ++f)
            vendor.set_result(f, vendor_result);
        message_catcher catcher;
        const uint32_t result = c.call(driver);

        call_list expected;
        if (c.function) {
            // The handle comes first in every command's vendor call: after two opens, "einschalten
            // 3" must be recorded as call_set_lamp with 0x22, 3, 1.
            std::vector<int32_t> args{GetParam().handle};
            args.insert(args.end(), c.args.begin(), c.args.end());
            expected.push_back({c.function, args});
        }
        // The whole record is compared, so an extra call fails as a missing one does; for lpt and
        // gib_fehler it must be empty.
        EXPECT_EQ(vendor.calls(), expected);
        // Only the low byte of schalter's result is compared, as that is where its truth value
        // lies; the other commands are compared in all 32 bits.
        if (c.has_result)
            EXPECT_EQ(c.function == call_get_input ? result & 0xFF : result, static_cast<uint32_t>(c.result));
        if (c.message)
            expect_host_message(catcher.messages, c.message);
        else
            EXPECT_TRUE(catcher.messages.empty());
    }
}

// GoogleTest allows only letters, digits and underscores in these names, which is why the states
// are named with underscores while the table rows, used only in traces, may have spaces.
INSTANTIATE_TEST_SUITE_P(handles, usb_command, testing::ValuesIn(handle_states),
                         [](const testing::TestParamInfo<handle_state>& info) { return info.param.name; });

/* ---- what the host gets back from the vendor's results ---- */

struct result_case {
    const char* name;
    uint32_t (*call)(driver_library&);
    int32_t function;
    int32_t vendor;
    // Unsigned, so a vendor result of -1 is expected as 0xFFFFFFFF.
    uint32_t host;
};

// The schalter rows check that any nonzero result becomes 1, whichever bit is set. The others
// check that a number arrives whole: 65535 must not turn into -1, as it would if taken for a
// signed 16-bit value.
const result_case result_cases[] = {
    {"schalter 1", [](driver_library& d) { return uint32_t(d.schalter(1)); }, call_get_input, 1, 1},
    {"schalter 2", [](driver_library& d) { return uint32_t(d.schalter(1)); }, call_get_input, 2, 1},
    {"schalter -1", [](driver_library& d) { return uint32_t(d.schalter(1)); }, call_get_input, -1, 1},
    /* the low byte alone would read false */
    {"schalter 0x100", [](driver_library& d) { return uint32_t(d.schalter(1)); }, call_get_input, 0x100, 1},
    {"schalter 0x80000000", [](driver_library& d) { return uint32_t(d.schalter(1)); }, call_get_input,
     static_cast<int32_t>(0x80000000u), 1},
    {"schalter 0", [](driver_library& d) { return uint32_t(d.schalter(1)); }, call_get_input, 0, 0},
    {"sensor 0 1023", [](driver_library& d) { return uint32_t(d.sensor(0)); }, call_get_analog, 1023, 1023},
    {"sensor 1 1023", [](driver_library& d) { return uint32_t(d.sensor(1)); }, call_get_analog, 1023, 1023},
    {"poti 0 1023", [](driver_library& d) { return uint32_t(d.poti(0)); }, call_get_analog, 1023, 1023},
    {"poti 1 1023", [](driver_library& d) { return uint32_t(d.poti(1)); }, call_get_analog, 1023, 1023},
    {"sensor 65535", [](driver_library& d) { return uint32_t(d.sensor(0)); }, call_get_analog, 65535, 65535},
    {"sensor -1", [](driver_library& d) { return uint32_t(d.sensor(0)); }, call_get_analog, -1, 0xFFFFFFFFu},
    {"motor -1", [](driver_library& d) { return uint32_t(d.motor(1, 1)); }, call_set_motor, -1, 0xFFFFFFFFu},
    {"allesaus 0", [](driver_library& d) { return uint32_t(d.allesaus()); }, call_set_motors, 0, 0},
    {"ausgangzustand 0xAAAA", [](driver_library& d) { return uint32_t(d.ausgangzustand()); }, call_get_motors,
     0xAAAA, 0xAAAA},
};

TEST_F(usb_driver_test, hands_the_vendor_result_to_the_host)
{
    for (const result_case& c : result_cases) {
        SCOPED_TRACE(c.name);
        vendor.set_result(c.function, c.vendor);
        const uint32_t result = c.call(driver);
        EXPECT_EQ(c.function == call_get_input ? result & 0xFF : result, c.host);
    }
}

/* ---- opening and closing the interface ---- */

struct lifecycle_case {
    const char* name;
    std::vector<int32_t> open_results;    /* one vorbereitung per entry */
    // A further vorbereitung closes the old handle before it opens a new one, so the results 0x11,
    // 0x22 give open, close 0x11, open.
    call_list while_open;                 /* the calls of those vorbereitung */
    size_t messages;                      /* one per failed open */
    // At most one close, for the newest handle if its open succeeded. With 0x11 and then a failed
    // open this is empty: 0x11 was closed before the second attempt, and a failed open leaves
    // nothing to close.
    call_list at_unload;
};

const lifecycle_case lifecycle_cases[] = {
    {"no vorbereitung", {}, {}, 0, {}},
    {"one open", {0x11}, {open_call()}, 0, {close_call(0x11)}},
    {"one failed open", {open_failed}, {open_call()}, 1, {}},
    {"two opens", {0x11, 0x22}, {open_call(), close_call(0x11), open_call()}, 0, {close_call(0x22)}},
    {"open, then failed open", {0x11, open_failed}, {open_call(), close_call(0x11), open_call()}, 1, {}},
    {"failed open, then open", {open_failed, 0x22}, {open_call(), open_call()}, 1, {close_call(0x22)}},
    {"two failed opens", {open_failed, open_failed}, {open_call(), open_call()}, 2, {}},
    /* the vendor may hand out any value but open_failed, 0 included */
    {"open handing out 0", {0}, {open_call()}, 0, {close_call(0)}},
    {"open handing out -1", {-1}, {open_call()}, 0, {close_call(-1)}},
};

TEST_F(usb_driver_test, opens_at_vorbereitung_and_closes_the_newest_at_unload)
{
    for (const lifecycle_case& c : lifecycle_cases) {
        SCOPED_TRACE(c.name);
        if (!driver.module) {
            ASSERT_TRUE(driver.load("usbZendro40.dll"));
            ASSERT_TRUE(vendor.attach());
        }
        vendor.reset();
        message_catcher catcher;
        for (int32_t result : c.open_results) {
            vendor.set_result(call_open, result);
            driver.vorbereitung();
        }
        EXPECT_EQ(vendor.calls(), c.while_open);
        ASSERT_EQ(catcher.messages.size(), c.messages);
        // Each message goes alone into a list of its own, since the helper insists on exactly one.
        for (const caught_message& m : catcher.messages)
            expect_host_message({m}, "Fehler beim OpenInterface");

        driver.unload();
        // The record is not reset before the unload, so it holds the opening calls too: for two
        // opens it must read open, close 0x11, open, close 0x22.
        call_list expected = c.while_open;
        expected.insert(expected.end(), c.at_unload.begin(), c.at_unload.end());
        EXPECT_EQ(vendor.calls(), expected);
    }
}

TEST_F(usb_driver_test, loading_calls_nothing)
{
    // SetUp took this list before its reset, which would have wiped the calls in question.
    EXPECT_TRUE(calls_at_load.empty());
}

TEST_F(usb_driver_test, gib_fehler_is_0_whatever_the_open_did)
{
    // Asked three times: before any open, after a failed one and after a good one, so neither
    // outcome may leave an error code behind.
    EXPECT_EQ(driver.gib_fehler(), 0);
    message_catcher catcher;
    vendor.set_result(call_open, open_failed);
    driver.vorbereitung();
    EXPECT_EQ(driver.gib_fehler(), 0);
    vendor.set_result(call_open, 0x11);
    driver.vorbereitung();
    EXPECT_EQ(driver.gib_fehler(), 0);
}

}
