// Tests of the control language: what each line means, which lines are
// refused, and the exact answers a test program parses.
#include "control.h"

#include <gtest/gtest.h>

namespace {

// Runs control lines through parse_control and apply_control and compares the results with fixed
// expectations, with no pty or poll loop involved. The parsing tests use tables of lines and check
// the kind, the arguments or the refusal. The answer tests feed bytes to a box or change it by
// commands, then check the exact answer text and the box's fields. Each test builds its own box
// and commands, so none depends on another having run.
TEST(control_parse, accepted_lines)
{
    struct {
        const char* line;
        control_kind kind;
    } cases[] = {
        {"reset", control_kind::reset},
        {"  reset  ", control_kind::reset},
        {"inputs 1234", control_kind::inputs},
        {"analog 1 65535", control_kind::analog},
        {"slave on", control_kind::slave},
        {"fault none", control_kind::fault},
        {"fault silent 3", control_kind::fault},
        {"hangup", control_kind::hangup},
        {"unplug", control_kind::unplug},
        {"line up", control_kind::line_up},
        {"line", control_kind::line_state},
        {"send C1FF", control_kind::send},
        {"drain", control_kind::drain},
        {"frames", control_kind::frames},
        {"count", control_kind::count},
        {"outputs", control_kind::outputs},
        {"stray", control_kind::stray},
        {"incomplete", control_kind::incomplete},
        {"clear", control_kind::clear},
    };
    for (const auto& c : cases) {
        control_command command;
        EXPECT_EQ(parse_control(c.line, command), "") << c.line;
        EXPECT_EQ(command.kind, c.kind) << c.line;
    }
}

// The second box takes the box commands, and only those; "second up" and
// "second down" plug it in and take it away.
TEST(control_parse, second_box_lines)
{
    // The flag is expected only for commands carried out on the second box's model. Plugging it in
    // or taking it away is a line action, so those rows expect false, as does the plain "frames"
    // at the end.
    struct {
        const char* line;
        control_kind kind;
        bool second;
    } cases[] = {
        {"second up", control_kind::second_up, false},
        {"second down", control_kind::second_down, false},
        {"second frames", control_kind::frames, true},
        {"second fault silent 0", control_kind::fault, true},
        {"second outputs", control_kind::outputs, true},
        {"second inputs 12", control_kind::inputs, true},
        {"second clear", control_kind::clear, true},
        {"frames", control_kind::frames, false},
    };
    for (const auto& c : cases) {
        control_command command;
        EXPECT_EQ(parse_control(c.line, command), "") << c.line;
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.second, c.second) << c.line;
    }
}

TEST(control_parse, values_are_taken_over)
{
    // One command object serves all the lines here, so the test also relies on parse_control
    // starting afresh each time.
    control_command command;
    // Covers the "0x" prefix and a word shorter than four digits; the next line takes the largest
    // word, in lower case.
    ASSERT_EQ(parse_control("inputs 0xA5", command), "");
    EXPECT_EQ(command.value, 0xA5u);
    ASSERT_EQ(parse_control("inputs ffff", command), "");
    EXPECT_EQ(command.value, 0xFFFFu);

    ASSERT_EQ(parse_control("analog 1 1024", command), "");
    EXPECT_EQ(command.channel, 1u);
    EXPECT_EQ(command.value, 1024u);

    ASSERT_EQ(parse_control("slave off", command), "");
    EXPECT_FALSE(command.on);

    ASSERT_EQ(parse_control("send 00c2ff", command), "");
    // Digits pair up in text order and the leading 00 is kept as a byte. The outer parentheses
    // stop the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(command.bytes, (byte_string{0x00, 0xC2, 0xFF}));
}

TEST(control_parse, fault_plans)
{
    // The columns do not follow the order of the words: in "fault late 120 4" the delay comes
    // first and the count last, so frames is 4 and late_ms is 120. Fields that a kind does not use
    // are expected to be zero or empty.
    struct {
        const char* line;
        fault_kind kind;
        unsigned frames, partial_bytes, late_ms;
        byte_string garbage;
    } cases[] = {
        {"fault none", fault_kind::none, 0, 0, 0, {}},
        {"fault silent 0", fault_kind::silent, 0, 0, 0, {}},
        {"fault silent 2", fault_kind::silent, 2, 0, 0, {}},
        {"fault partial 1 1", fault_kind::partial, 1, 1, 0, {}},
        {"fault late 120 4", fault_kind::late, 4, 0, 120, {}},
        {"fault garbage 3412 1", fault_kind::garbage, 1, 0, 0, {0x34, 0x12}},
    };
    for (const auto& c : cases) {
        control_command command;
        // Stops the test at a refused line, since the plan of a refused line means nothing.
        ASSERT_EQ(parse_control(c.line, command), "") << c.line;
        EXPECT_EQ(command.fault.kind, c.kind) << c.line;
        EXPECT_EQ(command.fault.frames, c.frames) << c.line;
        EXPECT_EQ(command.fault.partial_bytes, c.partial_bytes) << c.line;
        EXPECT_EQ(command.fault.late_ms, c.late_ms) << c.line;
        EXPECT_EQ(command.fault.garbage, c.garbage) << c.line;
    }
}

TEST(control_parse, refused_lines)
{
    // Many of these sit just past a limit: "inputs 10000" has five digits, "analog 0 65536" is one
    // too high, "send C" has half a byte. Others show that names are case-sensitive and that bytes
    // may not be split by blanks, as in "send C1 FF". "second reset" is a valid command in itself,
    // refused only because of the box it is meant for.
    const char* cases[] = {
        "", "   ", "bogus", "Reset", "reset now",
        "inputs", "inputs 10000", "inputs 12G4", "inputs 1 2",
        "analog 2 5", "analog 0 65536", "analog 0 -1", "analog 0", "analog x 5",
        "slave", "slave yes",
        "fault", "fault silent", "fault silent x", "fault silent 1 2",
        "fault partial 1", "fault partial x 1", "fault late 5",
        "fault garbage 1 1", "fault garbage ZZ 1", "fault none 1", "fault hangup 1",
        "line down", "line up now", "unplug now",
        "second", "second sideways", "second reset", "second hangup", "second send C1", "second drain",
        "second line up", "second bogus", "second inputs",
        "send", "send C", "send XY", "send C1 FF", "drain now",
    };
    for (const char* line : cases) {
        control_command command;
        // Any reason will do, so error texts can be reworded without touching this test. The
        // quotes make the empty and blank lines visible in a failure message.
        EXPECT_NE(parse_control(line, command), "") << "'" << line << "'";
    }
}

TEST(control_answers, queries_report_the_record)
{
    box_state box;
    box_init(box, true);
    // Holds the requests C2 21 81 and C1 05 with a stray 07 between them. The last C2 begins a
    // request whose other bytes have not come, so it counts neither as a frame nor as incomplete.
    const byte_string traffic = {0xC2, 0x21, 0x81, 0x07, 0xC1, 0x05, 0xC2};
    box_receive(box, traffic.data(), traffic.size(), 0);

    // In the expected output word 8105, 81 is the last byte of the first request and 05 that of
    // the second.
    struct { const char* line; const char* answer; } cases[] = {
        {"frames", "ok 2 C22181 C105"},
        {"count", "ok 2"},
        {"outputs", "ok 8105"},
        {"stray", "ok 1"},
        {"incomplete", "ok 0"},
    };
    for (const auto& c : cases) {
        control_command command;
        ASSERT_EQ(parse_control(c.line, command), "") << c.line;
        // Compares the whole string, because blanks, upper case and padding are part of what a
        // test program parses.
        EXPECT_EQ(apply_control(box, command), c.answer) << c.line;
    }
}

TEST(control_answers, commands_change_the_box)
{
    box_state box;
    // Starts with slave off, so that "slave on" below makes a real change.
    box_init(box, false);
    const char* lines[] = {"inputs 8001", "analog 1 700", "slave on", "fault late 100 2"};
    for (const char* line : lines) {
        control_command command;
        ASSERT_EQ(parse_control(line, command), "") << line;
        EXPECT_EQ(apply_control(box, command), "ok") << line;
    }
    // The inputs argument is read as hex and the analog one as decimal, so "8001" becomes 0x8001
    // while "700" stays 700.
    EXPECT_EQ(box.inputs, 0x8001);
    EXPECT_EQ(box.analog[1], 700);
    EXPECT_TRUE(box.slave);
    EXPECT_EQ(box.fault.kind, fault_kind::late);

    // Sends the box some bytes first, so that clear is not tried on a box that has received
    // nothing.
    const byte_string request = {0xCA, 0x00, 0x00};
    box_receive(box, request.data(), request.size(), 0);

    control_command clear;
    parse_control("clear", clear);
    apply_control(box, clear);
    EXPECT_TRUE(box.frames.empty());
    EXPECT_TRUE(box.slave) << "clear touches the record only";

    // Unlike clear, reset must also undo the settings made above. Only its effect on the model is
    // tested; flushing the line and removing the second box belong to line_action.
    control_command reset;
    parse_control("reset", reset);
    apply_control(box, reset);
    EXPECT_FALSE(box.slave);
    EXPECT_EQ(box.inputs, 0);
    EXPECT_EQ(box.fault.kind, fault_kind::none);
}

TEST(control_answers, empty_record)
{
    box_state box;
    box_init(box, true);
    control_command command;
    parse_control("frames", command);
    // There is no blank after the 0, because apply_control puts a blank before each frame and here
    // there are none.
    EXPECT_EQ(apply_control(box, command), "ok 0");
    parse_control("outputs", command);
    EXPECT_EQ(apply_control(box, command), "ok 0000");
}

} // namespace
