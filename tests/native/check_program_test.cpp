// The check program's own pure parts: the wording of a port search and
// its port list, the options carried over a restart, the USB page's
// verdict. (The settings' explanation and the INI file are the tools'
// shared floor: tools_shared_test.cpp.)
// Compiled from UTF-8 into code page 1252, as the program is.
#include <gtest/gtest.h>

#include <vector>

#include "port_list.h"
#include "probe_verdict.h"
#include "start_options.h"
#include "usb_verdict.h"

namespace {

// One table drives box_answers, both_replies_whole and probe_text, so the two flags and the
// wording are checked against the same result. The expected text is searched for inside the whole
// text, so a row may give just the part that sets it apart.
TEST(check_search, verdicts)
{
    // box is true as soon as either frame got a byte back; both_whole needs 1 byte for the frame
    // without extension box and 2 for the frame with it. So byte counts 1 and 1 give box true but
    // both_whole false, and 0 and 2 give the same pair.
    struct verdict {
        probe_result r;
        bool box, both_whole;
        const char* expected;
    };
    // Describes a port that opened and took its settings, with master the bytes received for the
    // first frame and both those for the second; the error fields keep the values of a fresh
    // probe_result.
    auto replies = [](const char* port, size_t master, size_t both) {
        probe_result r;
        r.port = port;
        r.master_bytes = master;
        r.both_bytes = both;
        return r;
    };
    // set_up_failed separates a port that opened but refused its settings (error 0, flag true)
    // from one that never opened, where error holds the Windows code.
    auto failed = [](const char* port, unsigned long error, bool set_up_failed) {
        probe_result r;
        r.port = port;
        r.open_error = error;
        r.set_up_failed = set_up_failed;
        return r;
    };
    /* under Wine, error 1 from the set-up is a device gone behind its name */
    auto refused = [&](unsigned long error, bool under_wine) {
        // The open error stays 0 because the port itself did open. The two rows using this helper
        // share set-up error 1 and differ in under_wine alone, which has to turn the baud rate
        // message into the missing device message.
        probe_result r = failed("COM5", 0, true);
        r.set_up_error = error;
        r.under_wine = under_wine;
        return r;
    };
    probe_result cancelled = replies("COM9", 0, 0);
    // Both byte counts are 0, just as for the silent COM7 row, so this flag is the one thing that
    // keeps the text from claiming that no interface answers.
    cancelled.cancelled = true;
    // Open errors 2 and 5 get words of their own, while 31 is reported by its number. Error 5 has
    // two rows because each looks for a different half of its explanation: another program holding
    // the port, or a user without the right to open it.
    const verdict cases[] = {
        /* a box without an extension box answers both frames: said as seen */
        {replies("COM5", 1, 2), true, true,
         "COM5: Interface antwortet, auf die Abfrage ohne und auf die mit Erweiterungs-Interface."},
        {replies("COM5", 1, 1), true, false,
         "COM5: Interface antwortet, aber nicht vollständig auf beide Abfragen (ohne Erweiterungs-Interface: 1 von 1 "
         "Byte, mit: 1 von 2 Bytes)."},
        {replies("COM5", 1, 0), true, false, "mit: 0 von 2 Bytes"},
        {replies("COM5", 0, 2), true, false, "ohne Erweiterungs-Interface: 0 von 1 Byte"},
        {replies("COM7", 0, 0), false, false, "COM7: Kein Interface antwortet"},
        {failed("COM8", 0, true), false, false, "COM8: Lässt sich öffnen, aber nicht auf 9600 Baud einstellen"},
        {refused(1, true), false, false, "COM5: Lässt sich öffnen, aber das Gerät dahinter fehlt"},
        {refused(1, false), false, false, "COM5: Lässt sich öffnen, aber nicht auf 9600 Baud einstellen"},
        {failed("COM9", 2, false), false, false, "COM9: Diesen Anschluss gibt es nicht"},
        {failed("COM3", 5, false), false, false, "ein anderes Programm hält den Anschluss offen"},
        {failed("COM3", 5, false), false, false, "oder dieser Windows-Benutzer darf den Anschluss nicht öffnen"},
        {failed("COM4", 31, false), false, false, "COM4: Windows meldet Fehler 31."},
        {cancelled, false, false, "COM9: Abgebrochen, bevor Windows den Anschluss geöffnet hatte; er ist wieder geschlossen."},
    };
    // The rows carry no name, so the expected text is streamed as the label that tells which one
    // failed.
    for (const auto& c : cases) {
        EXPECT_EQ(box_answers(c.r), c.box) << c.expected;
        EXPECT_EQ(both_replies_whole(c.r), c.both_whole) << c.expected;
        EXPECT_NE(probe_text(c.r).find(c.expected), std::string::npos) << probe_text(c.r);
        /* no reply shows an extension box */
        EXPECT_EQ(probe_text(c.r).find("Erweiterungs-Interface antwortet"), std::string::npos) << probe_text(c.r);
    }
}

// The summary has to change with the number of answering ports (none, one, several) and with a
// cancelled search, and must say what the search cannot show whenever it names a port.
TEST(check_search, summary_names_every_answering_port_and_claims_no_extension_box)
{
    // extension_note is true in exactly the rows whose answering list is not empty, whether or not
    // the search was cancelled.
    struct summary {
        std::vector<std::string> answering;
        bool cancelled;
        const char* expected;
        bool extension_note;
    };
    // Names are joined by commas with "und" before the last, as in "COM3, COM5 und COM12". A
    // cancelled search limits its claim to the time before the stop, both for no port and for one.
    const summary cases[] = {
        {{}, false, "An keinem Anschluss antwortet ein Interface. Ist es eingeschaltet und das Kabel fest?", false},
        {{}, true, "Bis zum Abbruch hat an keinem Anschluss ein Interface geantwortet.", false},
        {{"COM5"}, false, "Das Interface hängt an COM5. Auf der Seite „Übernehmen“ tragen Sie das in comZendro.INI ein.",
         true},
        {{"COM5"}, true, "Das Interface hängt an COM5 (bis zum Abbruch).", true},
        {{"COM5", "COM7"}, false,
         "An mehreren Anschlüssen antwortet ein Interface: COM5 und COM7. Wählen Sie oben bei „Interface an:“, mit "
         "welchem Karvi arbeiten soll; die Seite „Übernehmen“ trägt diesen Anschluss ein.",
         true},
        {{"COM3", "COM5", "COM12"}, false, "ein Interface: COM3, COM5 und COM12.", true},
    };
    for (const auto& c : cases) {
        const std::string t = search_summary(c.answering, c.cancelled);
        EXPECT_NE(t.find(c.expected), std::string::npos) << t;
        // The note is matched word for word across the joined literals, so a change to its wording
        // in the program has to be made here too. Comparing the result with extension_note also
        // catches a note shown when nothing answered.
        const bool note = t.find("Ob ein Erweiterungs-Interface angeschlossen ist, zeigt die Suche nicht: auch ein "
                                 "Interface ohne Erweiterung antwortet auf die Abfrage mit Erweiterungs-Interface. "
                                 "„Übernehmen“ lässt deshalb Slave, wie es in comZendro.INI steht") != std::string::npos;
        EXPECT_EQ(note, c.extension_note) << t;
        if (c.extension_note) {
            EXPECT_NE(t.find("Eingänge 9–16"), std::string::npos) << t;
        }
    }
    // silent keeps the byte counts of a fresh probe_result, which must therefore count as no
    // answer.
    probe_result silent, answering;
    silent.port = "COM3";
    answering.port = "COM5";
    answering.master_bytes = 1;
    // The silent port is dropped and the answering one, passed twice, comes back twice: the
    // function filters and does not remove duplicates.
    EXPECT_EQ(answering_ports({silent, answering, answering}), (std::vector<std::string>{"COM5", "COM5"}));
}

TEST(check_search, progress_lines)
{
    // The count decides between "Anschluss" and "Anschlüsse", and a cancelled run names both the
    // ports done and the total, as in 1 of 3.
    EXPECT_EQ(progress_text("COM7", 2, 4), "Prüfe COM7 (2 von 4) …");
    EXPECT_EQ(finished_text(4, 4, false), "Fertig: 4 Anschlüsse geprüft.");
    EXPECT_EQ(finished_text(1, 1, false), "Fertig: 1 Anschluss geprüft.");
    EXPECT_EQ(finished_text(1, 3, true), "Abgebrochen nach 1 von 3 Anschlüssen.");
}

TEST(check_search, port_list_from_serialcomm_and_the_device_names)
{
    // Names end in a zero and a further zero ends the list. The literal adds a terminator of its
    // own, which sizeof devices - 1 leaves out, so the buffer ends exactly with the two zeros
    // written here.
    const char devices[] = "C:\0COM12\0LPT1\0com3\0COM0\0COM\0COMX\0NUL\0GLOBALROOT\0COM5\0\0";
    // A name counts when COM is followed by a number other than 0, so COM0, COM and COMX drop out.
    // com3 comes back in upper case, and the order of the buffer is kept.
    EXPECT_EQ(com_names_in_device_list(devices, sizeof devices - 1),
              (std::vector<std::string>{"COM12", "COM3", "COM5"}));
    /* a buffer that ends without its final zero */
    const char cut[] = {'C', 'O', 'M', '4', '\0', 'C', 'O', 'M', '6'};
    // These 9 bytes hold no zero after COM6, so the length alone must end the last name; looking
    // for a terminator would read past the array.
    EXPECT_EQ(com_names_in_device_list(cut, sizeof cut), (std::vector<std::string>{"COM4", "COM6"}));
    EXPECT_TRUE(com_names_in_device_list("", 0).empty());

    // The first list comes from SERIALCOMM, the second from the device names. COM5 is in both and
    // com3 matches COM3 despite its case, so each appears once and counts as known to SERIALCOMM.
    const auto ports = merge_port_lists({"COM10", "COM3", "COM5"}, {"COM5", "COM12", "com3", "COM2"});
    std::string t;
    for (const auto& p : ports)
        t += p.name + (p.in_serialcomm ? " " : "* ");
    // The order is by number, not by text: COM10 follows COM5, where a text sort would put it
    // before COM2. COM2 and COM12 came from the second list alone and carry the star.
    EXPECT_EQ(t, "COM2* COM3 COM5 COM10 COM12* ");
    EXPECT_EQ(port_list_text(ports),
              "COM-Anschlüsse, die Windows kennt (HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM und die "
              "Gerätenamen von Windows):\r\n  COM2*  COM3  COM5  COM10  COM12*\r\n  * nur als Gerätename, nicht in "
              "SERIALCOMM (manche virtuellen COM-Treiber, oder ein von Hand verbundener Anschluss)\r\n");
    // With no starred port the explanation of the star has to be left out.
    EXPECT_EQ(port_list_text(merge_port_lists({"COM1"}, {})).find("nur als Gerätename"), std::string::npos);
}

TEST(check_start, options_carried_over_a_restart)
{
    // One row holds a command line and the fields expected from parsing it; slave 0 means that no
    // usable value was given.
    struct line {
        const char* command_line;
        bool restarted;
        std::string port;
        int slave;
        std::vector<std::string> found;
    };
    // Slave values 1 and 2 are taken over, while 3 reads as 0, just like a missing option. Empty
    // entries between commas are skipped, so ",COM5," gives one port.
    const line cases[] = {
        {"", false, "", 0, {}},
        {"/seite:live", false, "", 0, {}},
        {"/seite:uebernehmen /neustart /anschluss:COM7 /slave:2 /gefunden:COM5,COM7", true, "COM7", 2, {"COM5", "COM7"}},
        {"/neustart /anschluss: /slave:1", true, "", 1, {}},
        {"/neustart /slave:3 /gefunden:,COM5,", true, "", 0, {"COM5"}},
        /* nothing but letters and digits reaches the restarted program */
        {"/neustart /anschluss:COM5&calc /gefunden:COM\"1,C:\\x", true, "COM5calc", 0, {"COM1", "Cx"}},
    };
    for (const auto& c : cases) {
        const start_options o = parse_start_options(c.command_line);
        EXPECT_EQ(o.restarted, c.restarted) << c.command_line;
        EXPECT_EQ(o.port, c.port) << c.command_line;
        EXPECT_EQ(o.slave, c.slave) << c.command_line;
        EXPECT_EQ(o.found, c.found) << c.command_line;
    }
    // The arguments written here are parsed again below, behind a page option as on a real command
    // line. The port goes out as passed, so "com5" stays in lower case both ways.
    const std::string args = restart_arguments("com5", 2, {"COM5", "COM7"});
    EXPECT_EQ(args, "/neustart /anschluss:com5 /slave:2 /gefunden:COM5,COM7");
    const start_options back = parse_start_options(("/seite:uebernehmen " + args).c_str());
    EXPECT_TRUE(back.restarted && back.has_port);
    EXPECT_EQ(back.port, "com5");
    EXPECT_EQ(back.slave, 2);
    EXPECT_EQ(back.found, (std::vector<std::string>{"COM5", "COM7"}));
    // With no ports found the /gefunden option is left out, but /anschluss is written even when
    // the port is empty, a form the table above also parses.
    EXPECT_EQ(restart_arguments("", 1, {}), "/neustart /anschluss: /slave:1");
}
}

namespace {

TEST(check_usb, verdict_on_the_copies_along_the_hosts_search_order)
{
    // Sets present to true, which a default vendor_copy does not have, so rows can mix existing
    // copies with none for folders that lack the file.
    auto copy = [](const char* folder, pe_kind kind, bool practice = false) {
        vendor_copy c;
        c.folder = folder;
        c.present = true;
        c.kind = kind;
        c.practice = practice;
        return c;
    };
    vendor_copy none;
    const std::string host = "C:\\Karvi", syswow = "C:\\windows\\SysWOW64";
    // copies stands in search order and taken is the index of the copy the host ends up with, or
    // -1 when no folder has one.
    struct verdict {
        const char* what;
        std::vector<vendor_copy> copies;
        std::string host_folder;
        int taken;
        const char* expected;
    };
    // The first copy present decides, even if the host cannot load it: a 64-bit file at index 0 is
    // taken although a fitting one stands at index 1. The advice to use the program folder appears
    // when that folder is known and the bad copy lies elsewhere. Expected texts ending in a line
    // end prove that the sentence stops there.
    const verdict cases[] = {
        {"nowhere", {none, none, none}, host, -1, "Karvi findet Zendro40.DLL nicht: usbZendro40.dll lädt dann gar nicht."},
        {"32-bit in the host's folder", {copy("C:\\Karvi", pe_dll_i386), none}, host, 0,
         "Karvi findet Zendro40.DLL: C:\\Karvi\\Zendro40.DLL."},
        {"the practice box", {copy("C:\\Karvi", pe_dll_i386, true)}, host, 0, "Karvi lädt die Übungsbox"},
        {"64-bit in the host's folder",
         {copy("C:\\Karvi", pe_dll_64bit), copy("C:\\windows\\SysWOW64", pe_dll_i386)}, host, 0,
         "Karvi kann usbZendro40.dll nicht laden: die erste Zendro40.DLL, auf die Windows für Karvi stößt, "
         "C:\\Karvi\\Zendro40.DLL, ist eine 64-Bit-DLL, und Karvi ist ein 32-Bit-Programm. Ersetzen Sie diese Datei "
         "durch die 32-Bit-Zendro40.DLL des USB-Interfaces.\r\n"},
        {"64-bit in SysWOW64, the host's folder known", {none, copy("C:\\windows\\SysWOW64", pe_dll_64bit)}, host, 1,
         "C:\\windows\\SysWOW64\\Zendro40.DLL, ist eine 64-Bit-DLL, und Karvi ist ein 32-Bit-Programm. Ersetzen Sie "
         "diese Datei durch die 32-Bit-Zendro40.DLL des USB-Interfaces, oder legen Sie die 32-Bit-Zendro40.DLL in den "
         "Programmordner von Karvi (C:\\Karvi): dort sucht Windows zuerst."},
        {"64-bit in SysWOW64, the host's folder unknown", {copy("C:\\windows\\SysWOW64", pe_dll_64bit)}, "", 0,
         "durch die 32-Bit-Zendro40.DLL des USB-Interfaces.\r\n"},
        {"not a DLL", {copy("C:\\Karvi", pe_not_a_dll)}, host, 0, "C:\\Karvi\\Zendro40.DLL, ist keine DLL."},
        {"for another processor", {copy("C:\\Karvi", pe_dll_other)}, host, 0, "ist eine DLL für einen anderen Prozessor."},
        {"broken", {copy("C:\\Karvi", pe_not_a_program)}, host, 0, "ist keine Programmdatei (beschädigt?)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copy_the_host_takes(c.copies), c.taken) << c.what;
        const std::string t = host_verdict(c.copies, c.host_folder);
        EXPECT_NE(t.find(c.expected), std::string::npos) << c.what << ":\n" << t;
        // The test for taken >= 0 has to come first, since -1 must not be used as an index into
        // copies.
        if (c.taken >= 0 && c.copies[c.taken].kind != pe_dll_i386) {
            EXPECT_EQ(t.find("findet"), std::string::npos) << c.what << ": a copy Karvi cannot load is never found";
        }
    }
    EXPECT_EQ(copy_text(copy(syswow.c_str(), pe_dll_64bit), true),
              "da, aber eine 64-Bit-DLL: Karvi (32 Bit) kann sie nicht laden");
    EXPECT_EQ(copy_text(none, true), "nicht da");
}

}
