// The host console's reading of command lines and wording of results. What
// matters is that nothing the console cannot call safely reaches a driver
// (a number that the driver would take for an address, a list text without
// its closing bracket) and that a list text reaches it exactly as typed.
#include <gtest/gtest.h>

#include <string>

#include "command_line.h"
#include "contract_text.h"
#include "result_text.h"
#include "script_reader.h"
#include "system_text.h"
#include "warnings.h"

namespace {

// A row with a list leaves first and second unused. For a command with fewer than two numbers the
// missing ones are expected to be 0, and so is the number of pause, whose value goes into tenths
// instead.
struct good_case {
    const char* line;
    int ordinal;
    int argument_count;
    int32_t first, second;
    const char* list;     // nullptr: the first argument is a number
    const char* text;     // the command as shown in results
};

// The shown text loses outer blanks, line end and comment but keeps case, inner tabs and repeated
// blanks. A list runs to the bracket that matches its first one, so "[1 [2 3]]" stays whole, and a
// # inside brackets belongs to the list, while one right after the closing bracket starts a
// comment.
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
        // A fatal assertion leaves the test function, so the rows after a failing one are not run.
        // It is used here because the remaining fields mean nothing for a line that was refused.
        ASSERT_EQ(p.kind, line_kind::command) << p.error;
        EXPECT_EQ(p.ordinal, c.ordinal);
        EXPECT_EQ(p.argument_count, c.argument_count);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.is_list, c.list != nullptr);
        // A list has to match character for character, inner blanks included, since the driver
        // decodes that text itself. The numbers of a list command are not looked at.
        if (c.list) {
            EXPECT_EQ(p.list_text, c.list);
        } else {
            EXPECT_EQ(p.numbers[0], c.first);
            EXPECT_EQ(p.numbers[1], c.second);
        }
    }
}

// The value stays in tenths of a second and is not converted while parsing, so "pause 2.5" gives
// 2.5, a quarter of a second. A sign and a missing digit on one side of the point are accepted,
// and so is a negative number.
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
        // The comparison allows the few units in the last place by which two ways of converting
        // the same decimal text may differ.
        EXPECT_DOUBLE_EQ(p.tenths, c.tenths);
    }
}

// A line with nothing but blanks, a line end or a comment is blank rather than an error, so
// scripts may space and annotate freely. The console's own words work in German and English, in
// any case, and with a comment behind them.
TEST(host_console_parse, blank_comment_quit_and_help_lines)
{
    const struct {
        const char* line;
        line_kind kind;
    } cases[] = {
        {"", line_kind::blank},          {"   \t ", line_kind::blank},  {"# motor 1 1", line_kind::blank},
        {"\t# indented", line_kind::blank}, {"\r\n", line_kind::blank}, {"quit", line_kind::quit},
        {"  QUIT  # done", line_kind::quit}, {"help", line_kind::help},   {"ende", line_kind::quit},
        {"Ende", line_kind::quit},          {"hilfe", line_kind::help},  {"?", line_kind::help},
        {"  ?  # what now", line_kind::help},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parse_command_line(c.line).kind, c.kind);
    }
}

TEST(host_console_parse, bad_lines_say_why)
{
    // The rows sit right at the limits where they can: 2147483648 is one above the largest 32-bit
    // number, 32769 and -32768 are one step outside the range for commands that also take a list.
    // "[[1 2]" opens two brackets and closes one, so it counts as unclosed. "1 3]" does not begin
    // with a bracket, so it counts as two arguments.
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
        // The language is passed because German is the default, while the expected parts are
        // English.
        const parsed_line p = parse_command_line(c.line, language::en);
        ASSERT_EQ(p.kind, line_kind::bad);
        // A part of the message is enough, so the wording around it can change without touching
        // the table.
        EXPECT_NE(p.error.find(c.error_part), std::string::npos) << p.error;
    }
}

TEST(host_console_parse, a_number_too_long_for_a_double_is_refused)
{
    // The number is a 1 with 400 zeros. The largest finite double is about 1.8 times 10 to the
    // 308th, so a plain conversion would overflow; the line must be refused instead of passing on
    // an infinite pause.
    const parsed_line p = parse_command_line("pause 1" + std::string(400, '0'), language::en);
    ASSERT_EQ(p.kind, line_kind::bad);
    EXPECT_NE(p.error.find("too large"), std::string::npos) << p.error;
}

// Motor n has the two bits from 2*(n-1) upwards. 0x0021 has 1 in bits 0-1 and 2 in bits 4-5, hence
// M1=1 and M3=2; 0x8001 has 2 in bits 14-15, hence M8=2. A field of 3 sets both directions and
// reads 1+2. A value that does not fit in 16 bits is no output word and is shown as a plain number
// with eight hex digits.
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
        EXPECT_EQ(output_word_text(c.value, language::en), c.text);
}

// Input n is bit n-1: 0x0102 has bits 1 and 8 set, so inputs 2 and 9 are closed. 131071 is
// 0x1FFFF, the mark for a missing reply, and needs its own case ahead of the one for values beyond
// 16 bits, which 0x10000 falls into.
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
        EXPECT_EQ(input_word_text(c.value, language::en), c.text);
}

TEST(host_console_result, switches_and_analog_values)
{
    EXPECT_EQ(switch_text(1, language::en), "closed");
    EXPECT_EQ(switch_text(0, language::en), "open");
    // A switch should give 1 or 0, so any other value has to be named as odd rather than read as
    // closed because it is not zero.
    EXPECT_NE(switch_text(0x41, language::en).find("neither 1 nor 0"), std::string::npos);
    // 32767 marks a missing reply here, while values such as 255, 1023 and even -1 are shown as
    // the numbers they are.
    EXPECT_EQ(analog_text(32767, language::en), "no reply");
    EXPECT_EQ(analog_text(255, language::en), "255");
    EXPECT_EQ(analog_text(1023, language::en), "1023");
    EXPECT_EQ(analog_text(-1, language::en), "-1");
}


// German is what teachers read: the same checks in the default language,
// with German quotation marks (code page 1252: 0x84 and 0x93).
TEST(host_console_german, bad_lines_say_why_in_german)
{
    // Some literals are split after a hex escape because the escape swallows every hex digit that
    // follows. Without the split, the f and a of "fahre" would become part of the character code
    // of the quotation mark.
    const struct {
        const char* line;
        const char* error_part;
    } cases[] = {
        {"fahre 1", "unbekannter Befehl \x84" "fahre\x93"},
        {"motor 1", "motor braucht 2 Angaben (motor N RICHTUNG), hat 1"},
        {"pause", "pause braucht eine Angabe"},
        {"vorbereitung 1", "braucht keine Angabe"},
        {"ende jetzt", "ende nimmt nichts dahinter"},
        {"motor x 2", "\x84x\x93 ist keine ganze Zahl"},
        {"motor 2147483648 1", "passt nicht in 32 Bit"},
        {"sensor [0]", "sensor nimmt eine Zahl, keine Liste"},
        {"einschalten 32769", "au\xDF" "erhalb von -32767..32768"},
        {"einschalten 3]", "ist weder eine Zahl noch eine Liste"},
        {"einschalten [1 3", "der Liste \x84[1 3\x93 fehlt die schlie\xDF" "ende \x84]\x93"},
        {"schalter [1 2]x", "Text direkt hinter dem \x84]\x93 von \x84[1 2]\x93"},
        {"pause 1,5", "\x84" "1,5\x93 ist keine Zahl (Nachkommastellen mit Punkt: 2.5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const parsed_line p = parse_command_line(c.line);
        ASSERT_EQ(p.kind, line_kind::bad);
        EXPECT_NE(p.error.find(c.error_part), std::string::npos) << p.error;
    }
}

TEST(host_console_german, a_mistyped_command_gets_a_suggestion)
{
    // The typed words cover a missing letter (schalte), an extra one (ednde), a wrong one (moter)
    // and two swapped ones (schlater), as well as a mere beginning (gib for gib_fehler). Words
    // close to no name must get an empty answer, since a wild guess would mislead more than it
    // helps.
    const struct {
        const char* typed;
        const char* meant;   // "" for no suggestion
    } cases[] = {
        {"moter", "motor"},           {"Motr", "motor"},          {"schalte", "schalter"},
        {"schlater", "schalter"},     {"einschlaten", "einschalten"}, {"ausschalen", "ausschalten"},
        {"alesaus", "allesaus"},      {"vorbereitun", "vorbereitung"}, {"paus", "pause"},
        {"hilf", "hilfe"},            {"ednde", "ende"},          {"gib", "gib_fehler"},
        {"ausgang", "ausgangzustand"}, {"sensr", "sensor"},       {"quitt", "quit"},
        {"fahre", ""},                {"x", ""},                  {"abc", ""},
        {"lp", "lpt"},                 {"drehen", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(suggest_command(c.typed), c.meant);
    }
    // a word far longer than any name: no suggestion looked for, and the
    // message shows only its start
    const std::string long_word(1000000, 'x');
    // The word has a million letters, so comparing it letter by letter with the names would be
    // wasted work; the answer is expected to be empty.
    EXPECT_EQ(suggest_command(long_word), "");
    const parsed_line long_line = parse_command_line(long_word + " 1 1");
    ASSERT_EQ(long_line.kind, line_kind::bad);
    // The bound of 200 characters shows that the message does not repeat the whole word; the next
    // check pins the cut at 40 letters followed by three dots.
    EXPECT_LT(long_line.error.size(), 200u) << long_line.error.substr(0, 200);
    EXPECT_NE(long_line.error.find("\x84" + std::string(40, 'x') + "...\x93"), std::string::npos);
    // The suggestion must also reach the error text of the parsed line, in both languages, and not
    // just come out of suggest_command.
    const parsed_line p = parse_command_line("moter 1 1");
    ASSERT_EQ(p.kind, line_kind::bad);
    EXPECT_NE(p.error.find("meinten Sie \x84motor\x93?"), std::string::npos) << p.error;
    EXPECT_NE(parse_command_line("moter 1 1", language::en).error.find("did you mean 'motor'?"), std::string::npos);
}

TEST(host_console_german, help_names_the_console_words)
{
    // Without an argument the summary is German, so the placeholder reads RICHTUNG there and
    // DIRECTION when English is asked for.
    const std::string de = command_summary();
    EXPECT_NE(de.find("hilfe oder ?"), std::string::npos);
    EXPECT_NE(de.find("ende "), std::string::npos);
    EXPECT_NE(de.find("motor N RICHTUNG"), std::string::npos);
    EXPECT_NE(command_summary(language::en).find("motor N DIRECTION"), std::string::npos);
}

// Each result reads as a fact about what the command asked for; a reply
// that never came reads "keine Antwort", never as open inputs.
TEST(host_console_german, results_are_worded_for_their_command)
{
    // This is 0x1FFFF, a value above the 16 input bits. Read as inputs, it would show all sixteen
    // closed, so each wording has to test for it first.
    const int32_t no_reply = 131071;
    // The calls sit inside the table, so all results are computed while it is built and the loop
    // merely compares strings. The bool before the language in motor_result, all_off_result and
    // analog_result tells the serial driver (true) from the USB one (false), which decides whether
    // 131071 and 32767 mean a missing reply or are just numbers.
    const struct {
        // The number passed to switching_result is the count of motors and picks singular, plural
        // or "kein Motor". A switch result of 0 is ambiguous, so reply_check decides between open
        // and no answer; the rows with result 1 need no such check. Pauses come in milliseconds
        // and show two decimals, so 1004 reads 1,00 in German and 250 reads 0.25 in English.
        std::string got, want;
    } cases[] = {
        {motor_result(1, 1, 0x0102, true, language::de), "Motor 1 Richtung 1; Eing\xE4nge: geschlossen: 2 9 (0x0102)"},
        {motor_result(1, 2, 0, true, language::de), "Motor 1 Richtung 2; Eing\xE4nge: alle offen (0x0000)"},
        {motor_result(3, 0, no_reply, true, language::de), "Motor 3 aus; keine Antwort vom Interface"},
        {motor_result(2, 3, 0, true, language::de), "alle Ausg\xE4nge aus (Richtung 3); Eing\xE4nge: alle offen (0x0000)"},
        {motor_result(9, 1, 0x10000, true, language::de), "Motor 9 Richtung 1; R\xFC" "ckgabe 65536 (0x00010000)"},
        {motor_result(1, 1, no_reply, true, language::en), "motor 1 direction 1; no reply from the interface"},
        {motor_result(1, 1, 0x0102, true, language::en), "motor 1 direction 1; inputs: closed 2 9 (0x0102)"},
        {all_off_result(no_reply, true, language::de), "alle Ausg\xE4nge aus; keine Antwort vom Interface"},
        {all_off_result(0, true, language::de), "alle Ausg\xE4nge aus; Eing\xE4nge: alle offen (0x0000)"},
        {all_off_result(no_reply, true, language::en), "every output off; no reply from the interface"},
        // the USB driver's results are the vendor library's status
        {motor_result(2, 1, 0, false, language::de), "Motor 2 Richtung 1; R\xFC" "ckgabe von Zendro40.DLL: 0 (0x00000000)"},
        {motor_result(1, 1, -1, false, language::de), "Motor 1 Richtung 1; R\xFC" "ckgabe von Zendro40.DLL: -1 (0xFFFFFFFF)"},
        {all_off_result(-1, false, language::en), "every output off; Zendro40.DLL returned -1 (0xFFFFFFFF)"},
        {usb_list_result(2, 4206592, 0, language::de), "die Liste ging als Zahl 4206592 an Zendro40.DLL, nicht als Motoren"},
        {usb_list_result(7, 4206592, 1, language::de),
         "die Liste ging als Zahl 4206592 an Zendro40.DLL, nicht als Eing\xE4nge; schalter gibt 1"},
        {output_word_text(0x0021, language::de), "Motor 1: Richtung 1, Motor 3: Richtung 2 (0x0021)"},
        {output_word_text(0, language::de), "alle Motoren aus (0x0000)"},
        {switching_result(true, "3", 1, language::de), "Motor 3 eingeschaltet (Richtung 1)"},
        {switching_result(false, "1 3", 2, language::de), "Motoren 1 3 ausgeschaltet"},
        {switching_result(true, "", 0, language::de), "kein Motor geschaltet"},
        {switching_result(true, "[1 3]", 2, language::en), "motors [1 3] on (direction 1)"},
        {switch_result("2", false, 1, reply_check::not_made, language::de), "Eingang 2: geschlossen"},
        {switch_result("2", false, 0, reply_check::answered, language::de), "Eingang 2: offen"},
        {switch_result("2", false, 0, reply_check::silent, language::de), "Eingang 2: keine Antwort vom Interface"},
        {switch_result("[1 2]", true, 0, reply_check::answered, language::de), "[1 2]: alle offen"},
        {switch_result("[1 2]", true, 1, reply_check::not_made, language::de), "[1 2]: mindestens einer geschlossen"},
        {switch_result("[1 2]", true, 0, reply_check::silent, language::de), "[1 2]: keine Antwort vom Interface"},
        {switch_result("2", false, 0, reply_check::silent, language::en), "input 2: no reply from the interface"},
        // named as the check program's live page names them
        {analog_result(0, 150, true, language::de), "Analogeingang 1: 150"},
        {analog_result(7, 32767, true, language::de), "Analogeingang 2: keine Antwort"},
        {analog_result(0, 32767, true, language::en), "analog input 1: no reply"},
        // the vendor library's values are its own: 32767 is no missing reply there
        {analog_result(1, 32767, false, language::de), "Analogeingang 2: 32767"},
        {analog_result(0, -1, false, language::de), "Analogeingang 1: R\xFC" "ckgabe von Zendro40.DLL: -1 (0xFFFFFFFF)"},
        {pause_result(1004, language::de), "nach 1,00 s zur\xFC" "ck"},
        {pause_result(250, language::en), "done after 0.25 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// What the serial driver will silently ignore, or what switches all off.
// The list is read by the driver's own decoder.
TEST(host_console_warnings, arguments_the_driver_ignores_or_that_switch_all_off)
{
    // Where list decoding stops decides the text. In "[1 2, 3]" the item 1 is read, "2," is no
    // number, and the rest is lost, so the warning says the list is read up to 1. In "[2, 3]" the
    // first item already fails, and no motor is switched.
    const struct {
        const char* line;
        // 1 stands for the master box alone, 2 for master and extension box, and 0 for the time
        // before the setting has been read. Motors 5-8 and inputs 9-16 draw the extension box
        // warning under 1 and not under 0 or 2.
        int32_t slave_mode;
        const char* warning_part;   // "" for no warning
    } cases[] = {
        {"einschalten [2, 3]", 2, "liest [2, 3] nicht: Listenelemente werden nur durch ein Leerzeichen getrennt, "
                                  "nicht durch Kommas; kein Motor wird geschaltet"},
        {"einschalten [1 2, 3]", 2, "liest [1 2, 3] nur bis 1: Listenelemente"},
        {"schalter [1,2]", 2, "schalter gibt dann immer 0 (offen)"},
        {"einschalten [1  3]", 2, "nur bis 1: zwei Leerzeichen hintereinander lesen sich als leeres Element; der "
                                  "Rest wird nicht geschaltet"},
        {"ausschalten [  1]", 2, "liest [  1] nicht: zwei Leerzeichen"},
        {"schalter []", 2, "die Liste ist leer"},
        {"einschalten [1 x]", 2, "ein Element ist keine ganze Zahl"},
        {"motor 1 3", 2, "Richtung 3 gibt es nicht (0 aus, 1, 2): der Treiber schaltet damit alle Ausg\xE4nge aus"},
        {"motor 1 -1", 2, "Richtung -1 gibt es nicht"},
        {"motor 5 1", 1, "Motor 5 liegt am Erweiterungs-Interface, aber comZendro.INI sagt Slave=1"},
        {"motor 8 2", 1, "Motor 8 liegt am Erweiterungs-Interface"},
        {"einschalten 6", 1, "Motor 6 liegt am Erweiterungs-Interface"},
        {"einschalten [1 7]", 1, "Motor 7 liegt am Erweiterungs-Interface"},
        {"schalter 9", 1, "Eingang 9 liegt am Erweiterungs-Interface"},
        {"schalter [1 16]", 1, "Eingang 16 liegt am Erweiterungs-Interface"},
        // fine as they are
        {"einschalten [1 3]", 1, ""},
        {"einschalten [ 1 3 ]", 1, ""},
        {"motor 4 2", 1, ""},
        {"motor 5 1", 2, ""},
        {"motor 5 1", 0, ""},   // before vorbereitung the driver sends both boxes' frames
        {"schalter 8", 1, ""},
        {"motor 1 0", 2, ""},
        {"motor 5 3", 1, "Richtung 3 gibt es nicht"},
        {"sensor 5", 1, ""},
        {"allesaus", 1, ""},
        // no box has these: motors 1-8, inputs 1-16
        {"motor 9 1", 2, "Motor 9 gibt es nicht (Motoren 1 bis 8): der Treiber schaltet damit nichts"},
        {"motor 0 2", 0, "Motor 0 gibt es nicht"},
        {"motor -3 0", 2, "Motor -3 gibt es nicht"},
        {"einschalten 9", 2, "Motor 9 gibt es nicht"},
        {"ausschalten [2 12]", 2, "Motor 12 gibt es nicht"},
        {"schalter 17", 2, "Eingang 17 gibt es nicht (Eing\xE4nge 1 bis 16): schalter gibt daf\xFCr immer 0 (offen)"},
        {"schalter [0 1]", 2, "Eingang 0 gibt es nicht"},
        {"motor 9 3", 2, "Richtung 3 gibt es nicht"},   // all off, whatever the motor
        {"motor 8 1", 2, ""},
        {"schalter 16", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const parsed_line p = parse_command_line(c.line);
        ASSERT_EQ(p.kind, line_kind::command) << p.error;
        // The parsed line goes in as a whole, because the warning depends on the command as well
        // as on its numbers or list: 9 is no motor but is a valid input.
        const std::vector<std::string> w = argument_warnings(p, driver_kind::serial, c.slave_mode, language::de);
        // Rows without a warning need this branch, since searching for an empty string succeeds in
        // any text and would prove nothing.
        if (c.warning_part[0] == '\0') {
            // w[0] is evaluated just when the check fails, that is, when the vector has an
            // element; on success the streamed part is skipped, so an empty vector is not indexed.
            EXPECT_TRUE(w.empty()) << w[0];
            continue;
        }
        // One warning is expected even where two would apply: "motor 9 3" names a missing motor
        // and a missing direction, but the direction switches everything off and is the one
        // reported. The fatal form also protects the w[0] in the next line.
        ASSERT_EQ(w.size(), 1u);
        EXPECT_NE(w[0].find(c.warning_part), std::string::npos) << w[0];
    }
    // a direction that switches all off reaches the master box: no word
    // about the extension box then
    EXPECT_EQ(argument_warnings(parse_command_line("motor 5 3"), driver_kind::serial, 1, language::de).size(), 1u);
    // The same list as in the first row, now in English, to show that the language argument
    // reaches the warning texts.
    const std::vector<std::string> en =
        argument_warnings(parse_command_line("einschalten [2, 3]"), driver_kind::serial, 2, language::en);
    ASSERT_EQ(en.size(), 1u);
    EXPECT_NE(en[0].find("not by commas"), std::string::npos) << en[0];
}

// The USB driver hands every argument on as the number it is: a list as
// the address of its text, a motor outside 1-8 as it stands. Directions
// and inputs are the vendor library's affair, and no slave setting applies.
TEST(host_console_warnings, what_the_usb_driver_hands_on_as_a_number)
{
    // No slave setting is listed because the rows all run with the same one, and it must not
    // matter for this driver.
    const struct {
        const char* line;
        const char* warning_part;   // "" for no warning
    } cases[] = {
        {"einschalten [3 8]", "usbZendro40.dll liest keine Listen: [3 8] geht als eine Zahl (die Adresse des Textes) "
                              "an Zendro40.DLL, nicht als Motoren; Listen gehen nur mit dem seriellen Interface "
                              "(comZendro.dll)"},
        {"ausschalten [1]", "liest keine Listen: [1]"},
        {"schalter [1 2]", "nicht als Eing\xE4nge"},
        {"motor 9 1", "Motor 9 gibt es nicht (Motoren 1 bis 8): usbZendro40.dll gibt die Zahl unver\xE4ndert an "
                      "Zendro40.DLL weiter"},
        {"einschalten 0", "Motor 0 gibt es nicht"},
        {"motor 5 1", ""},
        {"motor 1 3", ""},
        {"schalter 12", ""},
        {"einschalten [2, 3]", "liest keine Listen"},   // not the serial decoder's warning
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const parsed_line p = parse_command_line(c.line);
        ASSERT_EQ(p.kind, line_kind::command) << p.error;
        // Slave mode 1 is chosen on purpose: with the serial driver it would bring the extension
        // box warning for "motor 5 1", and the row for that line expects silence here.
        const std::vector<std::string> w = argument_warnings(p, driver_kind::usb, 1, language::de);
        // As in the serial table, an empty text means that no warning may come, and this has to be
        // tested apart from the search.
        if (c.warning_part[0] == '\0') {
            EXPECT_TRUE(w.empty()) << w[0];
            continue;
        }
        // "[2, 3]" also has a comma that the serial decoder would complain about, but exactly one
        // warning may appear, the one about lists.
        ASSERT_EQ(w.size(), 1u);
        EXPECT_NE(w[0].find(c.warning_part), std::string::npos) << w[0];
    }
    // For a driver of unknown kind nothing is known about how it treats its arguments, so even
    // motor 9 passes without a word.
    EXPECT_TRUE(argument_warnings(parse_command_line("motor 9 1"), driver_kind::other, 1, language::de).empty());
}

TEST(host_console_warnings, the_motors_a_list_switches_are_those_the_driver_reads)
{
    // Items are returned up to the point where decoding stops. One blank after the opening bracket
    // is skipped and a blank before the closing one does no harm, so both spellings give 1 and 3.
    EXPECT_EQ(list_items_read("[1 3]"), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(list_items_read("[ 1 3 ]"), (std::vector<int32_t>{1, 3}));
    // The second blank makes an empty item, which is no number, so reading stops after 1 and the 3
    // is lost.
    EXPECT_EQ(list_items_read("[1  3]"), (std::vector<int32_t>{1}));
    // The first item is "2,", which is no number, so nothing at all is read.
    EXPECT_EQ(list_items_read("[2, 3]"), (std::vector<int32_t>{}));
    // Both $ and x introduce hexadecimal: $A is 10 and x1F is 16 + 15 = 31.
    EXPECT_EQ(list_items_read("[$A x1F]"), (std::vector<int32_t>{10, 31}));
}

TEST(host_console_system_text, no_placeholder_is_left_in_a_windows_error_text)
{
    // Windows error texts mark inserts with a percent sign. %1 becomes the file name, a format
    // such as !s! behind it is swallowed, and %2 has no value and vanishes, which leaves two
    // blanks in a row. %% turns into one percent sign, and a lone one at the end stays. The final
    // full stop and line end go, so the text can be used inside a sentence.
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"%1 ist keine zul\xE4ssige Win32-Anwendung.\r\n", "x.dll ist keine zul\xE4ssige Win32-Anwendung"},
        {"Bad EXE format for %1.\r\n", "Bad EXE format for x.dll"},
        {"Das Modul %1 ruft %2 auf.", "Das Modul x.dll ruft  auf"},
        {"Wert %1!s! fehlt", "Wert x.dll fehlt"},
        {"100%% sicher", "100% sicher"},
        {"Module not found.\r\n", "Module not found"},
        {"", ""},
        {"ends in %", "ends in %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fill_inserts(c.text, "x.dll"), c.want);
}

// What the console says about a breach of the calling contract: only what
// harms the host, judged by the host's control word 0x1332 (invalid
// operation, zero divide and overflow unmasked).
TEST(host_console_contract, only_what_harms_the_host_is_said)
{
    // The low six bits of the control word are exception masks, and a set bit hides the exception.
    // 0x32 is 0x20 + 0x10 + 0x02, which masks inexact, underflow and denormal; 0x01 invalid
    // operation, 0x04 zero divide and 0x08 overflow remain unmasked.
    const uint16_t host = 0x1332;
    // Builds a breach in which nothing but the status flags can differ. The control word is the
    // same before and after, so it cannot add a line of its own.
    const auto flags = [](uint16_t before, uint16_t after) {
        contract_breach b;
        b.command = "vorbereitung";
        b.status_before = before;
        b.status_after = after;
        b.control_before = b.control_after = 0x1372;
        return b;
    };
    // This and the following breaches start with clear flags and change a single field, so the
    // loop below can demand exactly one line for each of them.
    contract_breach registers = flags(0, 0);
    registers.registers = true;
    contract_breach stack = flags(0, 0);
    // The difference is signed: 8 and -4 must be reported with their own sign, since the stack
    // pointer can be off in either direction.
    stack.esp_delta = 8;
    contract_breach stack_down = flags(0, 0);
    stack_down.esp_delta = -4;
    contract_breach x87_stack = flags(0, 0);
    x87_stack.x87_stack = true;
    contract_breach control = flags(0, 0);
    // The control word goes from 1372 to 037F, and the message has to show both values as four hex
    // digits.
    control.control_after = 0x037F;
    // In the status values 0x80 is the summary bit and no exception of its own: 0x0084 is zero
    // divide plus summary, 0x00A1 is invalid operation, inexact and summary. Just the exceptions
    // the host leaves unmasked may be named. A flag already set before the call does not count, as
    // with 0x0004 before and after.
    const struct {
        const char* what;
        contract_breach breach;
        const char* text;   // "" for nothing said
    } cases[] = {
        // a message box drawn on a real display leaves "inexact": masked
        {"inexact", flags(0x0000, 0x0020), ""},
        {"underflow and denormal", flags(0x0000, 0x0012), ""},
        {"zero divide", flags(0x0000, 0x0084),
         "vorbereitung: der Treiber hinterl\xE4sst die Gleitkomma-Ausnahme \x84" "Division durch null\x93 gesetzt, "
         "die Karvi nicht ausblendet: bei Karvis n\xE4" "chster Rechnung mit Kommazahlen l\xF6st sie einen Fehler aus"},
        {"invalid operation with inexact", flags(0x0000, 0x00A1), "Ausnahme \x84ung\xFCltige Operation\x93"},
        {"overflow", flags(0x0000, 0x0028), "Ausnahme \x84\xDC" "berlauf\x93"},
        // set before the call: not the driver's doing
        {"zero divide already set", flags(0x0004, 0x0004), ""},
        {"flag cleared", flags(0x0004, 0x0000), ""},
        {"registers", registers, "vorbereitung: der Treiber hat Register ver\xE4ndert, die Karvi beh\xE4lt (EBX, ESI, EDI, EBP)"},
        {"stack pointer", stack, "den Stapelzeiger um 8 Bytes verschoben"},
        {"stack pointer moved down", stack_down, "den Stapelzeiger um -4 Bytes verschoben"},
        {"x87 register stack", x87_stack, "den Registerstapel des Gleitkomma-Rechenwerks"},
        {"control word", control, "das Steuerwort des Gleitkomma-Rechenwerks ver\xE4ndert (1372 -> 037F)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The host's control word is passed separately from the one recorded in the breach,
        // because harm is judged by what the host leaves unmasked.
        const std::vector<std::string> lines = breach_text(c.breach, host, language::de);
        // An empty expected text stands for silence and needs its own branch, as a search for it
        // would always succeed.
        if (c.text[0] == '\0') {
            EXPECT_TRUE(lines.empty()) << lines[0];
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.text), std::string::npos) << lines[0];
    }
    // under a control word that masks everything, no flag harms
    EXPECT_TRUE(breach_text(flags(0, 0x0D), 0x037F, language::de).empty());
    // 0x0D is 0x08 + 0x04 + 0x01, three exceptions unmasked in the host, and each gets a line of
    // its own.
    EXPECT_EQ(breach_text(flags(0, 0x0D), host, language::en).size(), 3u);
}

// A script as editors save it: the reader's lines, in code page 1252, or
// unreadable with the line it stopped at.
struct memory_input {
    // Holds a copy of the script, zero bytes included, so the length comes from the string and not
    // from a terminator.
    std::string bytes;
    // Index of the next byte to hand out. It moves forward with every byte read and stops at the
    // size of the string, so further calls keep reporting the end.
    size_t at = 0;
};

// Serves as the reader's byte source, with context pointing to a memory_input. The cast to
// unsigned char is needed because char may be signed: byte 0xFF would otherwise come out as -1,
// the value for the end of input, and a UTF-16 mark would look like an empty file.
int next_memory_byte(void* context)
{
    auto* m = static_cast<memory_input*>(context);
    return m->at < m->bytes.size() ? static_cast<unsigned char>(m->bytes[m->at++]) : -1;
}

// Writes each 16-bit unit with its low byte first and adds no byte order mark, so callers put one
// in front where the case needs it. Characters above 0xFFFF are already two units in the u16string
// and come out as a surrogate pair.
std::string utf16le(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// What is left after reading to the end: the lines delivered, and, if the reader gave up, the line
// number and the reason it recorded.
struct read_outcome {
    std::vector<std::string> lines;
    bool unreadable = false;
    int line_number = 0;
    std::string why;
};

read_outcome read_all(const std::string& bytes)
{
    memory_input input{bytes};
    // The reader is given a callback and a pointer to the local input, which lives until the
    // function returns and so outlasts all reads.
    script_reader reader;
    reader.get = next_memory_byte;
    reader.context = &input;
    read_outcome out;
    std::string line;
    read_status status;
    // A single status ends the loop for both the end of the text and an unreadable script. Lines
    // delivered before a failure are kept, so a caller can see how far the reading got.
    while ((status = next_script_line(reader, line)) == read_status::line)
        out.lines.push_back(line);
    // The status tells the two endings apart, and line number and reason are taken from the reader
    // after the loop, when they describe the place where it stopped.
    out.unreadable = status == read_status::unreadable;
    out.line_number = reader.line_number;
    out.why = reader.why;
    return out;
}

TEST(host_console_script, every_way_an_editor_saves_a_script_reads_as_its_lines)
{
    using lines = std::vector<std::string>;
    // These are the byte order marks of UTF-16 little endian and UTF-8. They must not show up in
    // the first line.
    const std::string bom16 = "\xFF\xFE", bom8 = "\xEF\xBB\xBF";
    // CR, LF and CR LF each end one line: "a\r\rb" has an empty line in the middle, while CR LF
    // does not produce one. A final line end adds no further line, so "\r\n" is one empty line and
    // an empty text has none. A character without a place in code page 1252 becomes one question
    // mark, even if it took two UTF-16 units. The line of 1048576 characters shows that no fixed
    // buffer limits the length.
    const struct {
        const char* what;
        std::string bytes;
        lines want;
    } cases[] = {
        {"CR LF", "motor 1 1\r\nallesaus\r\n", {"motor 1 1", "allesaus"}},
        {"LF", "motor 1 1\nallesaus\n", {"motor 1 1", "allesaus"}},
        {"CR alone", "motor 1 1\rallesaus\r", {"motor 1 1", "allesaus"}},
        {"mixed, blank lines kept", "a\r\rb\n\nc\r\nd", {"a", "", "b", "", "c", "d"}},
        {"no final line end", "motor 1 1", {"motor 1 1"}},
        {"empty", "", {}},
        {"one line end", "\r\n", {""}},
        {"code page 1252", "# Gr\xF6\xDF" "e \x84x\x93\r\n", {"# Gr\xF6\xDF" "e \x84x\x93"}},
        {"UTF-8 without mark", "# Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x9Ex\xE2\x80\x9C\n", {"# Gr\xF6\xDF" "e \x84x\x93"}},
        {"UTF-8 mark", bom8 + "vorbereitung\r\n# \xC3\xA4\r\n", {"vorbereitung", "# \xE4"}},
        {"UTF-8 mark, CR alone", bom8 + "a\rb\r", {"a", "b"}},
        {"only a UTF-8 mark", bom8, {}},
        {"UTF-16 LE", bom16 + utf16le(u"vorbereitung\r\n# Gr\u00F6\u00DFe \u201Ex\u201C\r\n"),
         {"vorbereitung", "# Gr\xF6\xDF" "e \x84x\x93"}},
        {"UTF-16 LE, CR alone, no final end", bom16 + utf16le(u"a\rb\rc"), {"a", "b", "c"}},
        {"UTF-16 LE, LF", bom16 + utf16le(u"a\nb\n"), {"a", "b"}},
        {"UTF-16 LE outside code page 1252", bom16 + utf16le(u"# \u03A9 \U0001F600"), {"# ? ?"}},
        // a first byte like a mark's, but no mark
        {"0xFF then text", "\xFF" "a\r\n", {"\xFF" "a"}},
        {"0xEF 0xBB then text", "\xEF\xBB" "a\n", {"\xEF\xBB" "a"}},
        {"a 1 MB line", std::string(1 << 20, 'x') + "\r\nende", {std::string(1 << 20, 'x'), "ende"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const read_outcome r = read_all(c.bytes);
        // The reason is printed on failure, since a script wrongly refused is easiest to
        // understand from the reader's own message.
        EXPECT_FALSE(r.unreadable) << r.why;
        EXPECT_EQ(r.lines, c.want);
    }
}

TEST(host_console_script, what_is_no_readable_text_is_refused_with_its_line)
{
    const std::string bom16 = "\xFF\xFE", bom8 = "\xEF\xBB\xBF";
    // Strings with zero bytes are built with an explicit length, because a plain literal would end
    // at the first zero. The 22 of the second row is 12 letters, CR LF, 6 bytes around the zero
    // and CR LF.
    const struct {
        const char* what;
        std::string bytes;
        // Lines that were complete before the bad one are still delivered: in "ok" followed by a
        // broken line the count is 1 and the line named is 2.
        size_t lines_before;
        int line;          // the line named, 0: none
        // The cases differ in what breaks the text. Cutting the 8 bytes of "a\r\nb" to 7 leaves
        // the last letter half written, a surrogate without its partner is no character, and C0 AF
        // spells a slash in two bytes where UTF-8 allows one.
        const char* why;
    } cases[] = {
        {"UTF-16 BE", "\xFE\xFF" + std::string("\0a\0\r\0\n", 6), 0, 0, "\x84UTF-16 BE\x93 (Unicode Big Endian)"},
        {"zero byte", std::string("vorbereitung\r\nmo\0tor\r\n", 22), 1, 2,
         "Zeile 2 enth\xE4lt ein Nullbyte: das ist keine Textdatei"},
        {"UTF-16 LE without its mark", utf16le(u"vorbereitung\r\n"), 0, 1, "Nullbyte"},
        {"UTF-16 LE, a byte short", bom16 + utf16le(u"a\r\nb").substr(0, 7), 1, 2,
         "als Unicode (UTF-16) gespeichert, aber Zeile 2 ist kein g\xFCltiges UTF-16"},
        {"UTF-16 LE, lone low surrogate", bom16 + utf16le(u"a\r\n") + std::string("\x00\xDC", 2), 1, 2, "UTF-16"},
        {"UTF-16 LE, high surrogate alone", bom16 + utf16le(u"a") + std::string("\x00\xD8", 2) + utf16le(u"b"), 0, 1,
         "UTF-16"},
        {"UTF-16 LE, a zero character", bom16 + std::string("a\0\0\0", 4), 0, 1, "UTF-16"},
        {"marked UTF-8 that is not", bom8 + "ok\r\nGr\xF6\xDF" "e\r\n", 1, 2,
         "als UTF-8 gekennzeichnet, aber Zeile 2 ist kein g\xFCltiges UTF-8"},
        {"marked UTF-8, overlong", bom8 + "\xC0\xAF", 0, 1, "UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const read_outcome r = read_all(c.bytes);
        // Checked without stopping, so that the line count and the reason are reported as well
        // when a script is accepted by mistake.
        EXPECT_TRUE(r.unreadable);
        EXPECT_EQ(r.lines.size(), c.lines_before);
        // With 0 in the table no line number is compared, since the message for that row does not
        // speak of a line.
        if (c.line) {
            EXPECT_EQ(r.line_number, c.line);
        }
        EXPECT_NE(r.why.find(c.why), std::string::npos) << r.why;
    }
}

}
