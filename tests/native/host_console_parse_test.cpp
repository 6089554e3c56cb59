// The host console's reading of command lines and wording of results. What
// matters is that nothing the console cannot call safely reaches a driver
// (a number that the driver would take for an address, a list text without
// its closing bracket) and that a list text reaches it exactly as typed.
#include <gtest/gtest.h>

#include <string>

#include "command_line.h"
#include "result_text.h"

namespace {

struct good_case {
    const char* line;
    int ordinal;
    int argument_count;
    int32_t first, second;
    const char* list;     // nullptr: the first argument is a number
    const char* text;     // the command as shown in results
};

const good_case good_cases[] = {
    {"vorbereitung", 1, 0, 0, 0, nullptr, "vorbereitung"},
    {"  Motor 1 2  # comment", 5, 2, 1, 2, nullptr, "Motor 1 2"},
    {"motor -1 +2\r\n", 5, 2, -1, 2, nullptr, "motor -1 +2"},
    {"motor 2147483647 -2147483648", 5, 2, INT32_MAX, INT32_MIN, nullptr, "motor 2147483647 -2147483648"},
    {"motor\t3\t0", 5, 2, 3, 0, nullptr, "motor\t3\t0"},
    {"einschalten 3", 2, 1, 3, 0, nullptr, "einschalten 3"},
    {"ausschalten 007", 3, 1, 7, 0, nullptr, "ausschalten 007"},
    {"einschalten -32767", 2, 1, -32767, 0, nullptr, "einschalten -32767"},
    {"einschalten 32768", 2, 1, 32768, 0, nullptr, "einschalten 32768"},
    {"einschalten [1 3]", 2, 1, 0, 0, "[1 3]", "einschalten [1 3]"},
    {"ausschalten [ 1  3 ] # as typed", 3, 1, 0, 0, "[ 1  3 ]", "ausschalten [ 1  3 ]"},
    {"schalter [1 [2 3]]", 7, 1, 0, 0, "[1 [2 3]]", "schalter [1 [2 3]]"},
    {"schalter [1 2]#no blank before the comment", 7, 1, 0, 0, "[1 2]", "schalter [1 2]"},
    {"schalter [#1]", 7, 1, 0, 0, "[#1]", "schalter [#1]"},
    {"schalter []", 7, 1, 0, 0, "[]", "schalter []"},
    {"schalter 16", 7, 1, 16, 0, nullptr, "schalter 16"},
    {"allesaus", 4, 0, 0, 0, nullptr, "allesaus"},
    {"ausgangzustand", 6, 0, 0, 0, nullptr, "ausgangzustand"},
    {"sensor 0", 8, 1, 0, 0, nullptr, "sensor 0"},
    {"poti -5", 9, 1, -5, 0, nullptr, "poti -5"},
    {"pause 10", 10, 1, 0, 0, nullptr, "pause 10"},
    {"lpt", 11, 0, 0, 0, nullptr, "lpt"},
    {"GIB_FEHLER", 12, 0, 0, 0, nullptr, "GIB_FEHLER"},
};

TEST(host_console_parse, commands_and_their_arguments)
{
    for (const good_case& c : good_cases) {
        SCOPED_TRACE(c.line);
        const parsed_line p = parse_command_line(c.line);
        ASSERT_EQ(p.kind, line_kind::command) << p.error;
        EXPECT_EQ(p.ordinal, c.ordinal);
        EXPECT_EQ(p.argument_count, c.argument_count);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.is_list, c.list != nullptr);
        if (c.list) {
            EXPECT_EQ(p.list_text, c.list);
        } else {
            EXPECT_EQ(p.numbers[0], c.first);
            EXPECT_EQ(p.numbers[1], c.second);
        }
    }
}

TEST(host_console_parse, pause_takes_a_decimal_number_of_tenths)
{
    const struct {
        const char* line;
        double tenths;
    } cases[] = {
        {"pause 10", 10.0}, {"pause 2.5", 2.5}, {"pause .5", 0.5}, {"pause 7.", 7.0},
        {"pause -1", -1.0}, {"pause +0.25", 0.25}, {"pause 0", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const parsed_line p = parse_command_line(c.line);
        ASSERT_EQ(p.kind, line_kind::command) << p.error;
        EXPECT_EQ(p.ordinal, 10);
        EXPECT_DOUBLE_EQ(p.tenths, c.tenths);
    }
}

TEST(host_console_parse, blank_comment_quit_and_help_lines)
{
    const struct {
        const char* line;
        line_kind kind;
    } cases[] = {
        {"", line_kind::blank},          {"   \t ", line_kind::blank},  {"# motor 1 1", line_kind::blank},
        {"\t# indented", line_kind::blank}, {"\r\n", line_kind::blank}, {"quit", line_kind::quit},
        {"  QUIT  # done", line_kind::quit}, {"help", line_kind::help},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parse_command_line(c.line).kind, c.kind);
    }
}

TEST(host_console_parse, bad_lines_say_why)
{
    const struct {
        const char* line;
        const char* error_part;
    } cases[] = {
        {"fahre 1", "unknown command 'fahre'"},
        {"motor 1", "motor takes 2 arguments"},
        {"motor 1 2 3", "got 3"},
        {"vorbereitung 1", "takes 0 arguments"},
        {"pause", "takes 1 argument "},
        {"quit now", "takes no arguments"},
        {"motor x 2", "'x' is not a whole number"},
        {"motor 1.5 2", "'1.5' is not a whole number"},
        {"motor 0x10 2", "'0x10' is not a whole number"},
        {"motor - 2", "'-' is not a whole number"},
        {"motor 2147483648 1", "does not fit in 32 bits"},
        {"motor 1 -99999999999999999999", "does not fit in 32 bits"},
        {"motor [1] 2", "takes a number, not a list"},
        {"sensor [0]", "takes a number, not a list"},
        // beyond these the driver would read the number as a text's address
        {"einschalten 32769", "outside -32767..32768"},
        {"schalter -32768", "outside -32767..32768"},
        {"ausschalten 100000", "outside -32767..32768"},
        {"einschalten 3]", "neither a number nor a list text"},
        {"schalter eins", "neither a number nor a list text"},
        {"einschalten 1 3]", "takes 1 argument"},
        {"einschalten [1 3", "'[1 3' has no closing ']'"},
        {"schalter [[1 2]", "has no closing ']'"},
        {"schalter [", "has no closing ']'"},
        {"schalter [1 2]x", "text right after the closing ']' of '[1 2]'"},
        {"pause abc", "'abc' is not a decimal number"},
        {"pause 1e3", "'1e3' is not a decimal number"},
        {"pause .", "'.' is not a decimal number"},
        {"pause 1,5", "'1,5' is not a decimal number"},
        {"pause [10]", "takes a number, not a list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const parsed_line p = parse_command_line(c.line);
        ASSERT_EQ(p.kind, line_kind::bad);
        EXPECT_NE(p.error.find(c.error_part), std::string::npos) << p.error;
    }
}

TEST(host_console_parse, a_number_too_long_for_a_double_is_refused)
{
    const parsed_line p = parse_command_line("pause 1" + std::string(400, '0'));
    ASSERT_EQ(p.kind, line_kind::bad);
    EXPECT_NE(p.error.find("too large"), std::string::npos) << p.error;
}

TEST(host_console_result, output_word_as_motor_directions)
{
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "all off (0x0000)"},
        {0x0021, "M1=1 M3=2 (0x0021)"},
        {0x8001, "M1=1 M8=2 (0x8001)"},
        {0x0100, "M5=1 (0x0100)"},
        {0x0003, "M1=1+2 (0x0003)"},
        {-1, "-1 (0xFFFFFFFF)"},
        {0x10000, "65536 (0x00010000)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(output_word_text(c.value), c.text);
}

TEST(host_console_result, input_word_as_closed_inputs)
{
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "all open (0x0000)"},
        {0x0102, "closed 2 9 (0x0102)"},
        {0x8000, "closed 16 (0x8000)"},
        {131071, "no reply"},
        {-1, "-1 (0xFFFFFFFF)"},
        {0x10000, "65536 (0x00010000)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(input_word_text(c.value), c.text);
}

TEST(host_console_result, switches_and_analog_values)
{
    EXPECT_EQ(switch_text(1), "closed");
    EXPECT_EQ(switch_text(0), "open");
    EXPECT_NE(switch_text(0x41).find("neither 1 nor 0"), std::string::npos);
    EXPECT_EQ(analog_text(32767), "no reply");
    EXPECT_EQ(analog_text(255), "255");
    EXPECT_EQ(analog_text(1023), "1023");
    EXPECT_EQ(analog_text(-1), "-1");
}

}
