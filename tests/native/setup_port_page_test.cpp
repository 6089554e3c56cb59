// The setup's „Anschluss“ page as its helper speaks to it: a typed port
// is taken exactly where /PORT= would be, with the port as it is written,
// and refused with a reason otherwise; the search's lines carry the kind,
// the port and the check program's verdict.
#include <gtest/gtest.h>

#include <string>

#include "port_page_lines.h"
#include "setting_rules.h"

namespace {

TEST(typed_port, takes_what_the_setups_port_switch_takes_and_nothing_else)
{
    struct row {
        const char* typed;
        bool usable;
        const char* port_or_reason_part;
    };
    const row rows[] = {
        {"com7", true, "COM7"},
        {"COM12", true, "COM12"},
        {"  COM4 ", true, "COM4"},   // blanks around the field's text do not count
        {"COM5 /D=C:\\Windows", false, "„COM5 /D=C:\\Windows“ ist kein COM-Anschluss"},
        {"LPT1", false, "„LPT1“ ist kein COM-Anschluss"},
        {"COM0", false, "„COM0“ ist kein COM-Anschluss"},
        {"COM04", false, "„COM04“ ist kein COM-Anschluss"},
        {"COM4;x", false, "ist kein COM-Anschluss"},
        {"COM\"5", false, "ist kein COM-Anschluss"},
        {"", false, "Geben Sie den Anschluss ein"},
        {"   ", false, "Geben Sie den Anschluss ein"},
    };
    for (const row& r : rows) {
        const typed_port t = judge_typed_port(r.typed);
        EXPECT_EQ(t.usable, r.usable) << r.typed;
        const std::string said = t.usable ? t.port : t.reason;
        if (r.usable)
            EXPECT_EQ(said, r.port_or_reason_part) << r.typed;
        else
            EXPECT_NE(said.find(r.port_or_reason_part), std::string::npos) << r.typed << ": " << said;
        // the same answer as a school's /PORT=
        std::string port = r.typed;
        if (!port.empty() && port.find(' ') == std::string::npos) {
            EXPECT_EQ(check_settings(port, "") == settings_fine, r.usable) << r.typed;
        }
    }
}

TEST(typed_port, a_number_the_driver_reads_otherwise_says_which_port_it_would_open)
{
    const typed_port t = judge_typed_port("COM1234");
    EXPECT_FALSE(t.usable);
    EXPECT_NE(t.reason.find("Aus „COM1234“ macht der Treiber COM1."), std::string::npos) << t.reason;
}

TEST(search_lines, carry_the_kind_the_port_and_the_verdict)
{
    probe_result answered;
    answered.port = "COM5";
    answered.master_bytes = 1;
    answered.both_bytes = 2;
    EXPECT_EQ(search_result_line(answered),
              "J\tCOM5\tCOM5: Interface antwortet, auf die Abfrage ohne und auf die mit Erweiterungs-Interface.");
    probe_result silent;
    silent.port = "COM7";
    EXPECT_EQ(search_result_line(silent).compare(0, 22, "N\tCOM7\tCOM7: Kein Inte"), 0) << search_result_line(silent);
    probe_result missing;
    missing.port = "COM9";
    missing.open_error = 2;
    EXPECT_EQ(search_result_line(missing).compare(0, 6, "N\tCOM9"), 0);
    EXPECT_EQ(search_progress_line("COM7", 2, 4), "P\t\tPrüfe COM7 (2 von 4) …");
    EXPECT_EQ(search_end_line(4), "E\t\tFertig: 4 Anschlüsse geprüft.");
}

}
