// The tools' shared floor's pure parts (tools/shared): the pitfall
// warnings of the settings' explanation, a port setting as the tools
// judge it, comZendro.INI as Windows' profile reader sees it and its
// line-preserving rewrite, what a refused port set-up means, the PE
// header reading, and the port search's wording and its list of ports.
// Compiled from UTF-8 into code page 1252, as the tools are.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ini_rewrite.h"
#include "ini_text.h"
#include "pe_header.h"
#include "port_name.h"
#include "port_check.h"
#include "port_list.h"
#include "probe_verdict.h"
#include "port_set_up.h"
#include "settings_explain.h"

namespace {

// The starting point of the settings tests: a consistent set of facts that gives no warning. Each
// case changes a fresh copy, so what it provokes comes from that change. Fields not set here, such
// as folder_exists, value_usable and installed, rely on their defaults being harmless.
settings_facts good_facts()
{
    settings_facts f;
    f.key_present = true;
    f.value_present = true;
    f.value_type = 1;
    f.directory = "C:\\Karvi\\Treiber";
    f.ini_path = "C:\\Karvi\\Treiber\\comZendro.INI";
    f.ini_exists = true;
    f.name = "COM3";
    f.slave = "1";
    f.slave_mode = 1;
    f.port = "COM3";
    return f;
}

// Joins the warnings into one text, one per line, so that a test can search it for a phrase
// without knowing which warning holds it or in what order they come. No warnings give an empty
// string.
std::string all(const std::vector<std::string>& warnings)
{
    std::string t;
    for (const auto& w : warnings)
        t += w + "\n";
    return t;
}

TEST(check_settings, a_good_setting_gives_no_warning)
{
    EXPECT_EQ(all(settings_warnings(good_facts())), "");
    settings_facts f = good_facts();
    // slave is the text in the file and slave_mode what the driver makes of it; both have to
    // change together, or the facts would contradict each other.
    f.slave = "2";
    f.slave_mode = 2;
    EXPECT_EQ(all(settings_warnings(f)), "");
}

TEST(check_settings, each_pitfall_has_its_warning)
{
    // The lambdas capture nothing, which lets them convert to the plain function pointer in
    // change.
    struct pitfall {
        const char* what;
        void (*change)(settings_facts&);
        const char* expected;
    };
    // settings_warnings is handed both the raw text and what became of it, and the cases set both
    // by hand: "COM3 ; Kommentar" in name goes with "COM3" in port, "2 ; mit Erweiterung" in slave
    // with mode 1. A missing key also clears the value and the directory, since neither can exist
    // without it. The hidden section is given once as "Port" and once as "konfiguration" in small
    // letters, so its name must be matched in either case.
    const pitfall cases[] = {
        {"comment behind Slave", [](settings_facts& f) { f.slave = "2 ; mit Erweiterung"; f.slave_mode = 1; },
         "Hinter „Slave“ steht ein Kommentar: „2 ; mit Erweiterung“. Der Treiber liest ihn als Teil des Werts "
         "und nimmt deshalb 1"},
        {"comment behind Name", [](settings_facts& f) { f.name = "COM3 ; Kommentar"; f.port = "COM3"; },
         "Hinter „Name“ steht ein Kommentar: „COM3 ; Kommentar“. Der Treiber liest ihn als Teil des Werts und "
         "öffnet COM3"},
        {"quotes in the registry", [](settings_facts& f) { f.directory = "\"C:\\Karvi\\Treiber\""; },
         "enthält Anführungszeichen"},
        {"trailing blank", [](settings_facts& f) { f.directory = "C:\\Karvi\\Treiber "; },
         "endet mit einem Leerzeichen"},
        {"leading blank", [](settings_facts& f) { f.directory = " C:\\Karvi"; }, "endet mit einem Leerzeichen"},
        {"unexpanded variable", [](settings_facts& f) { f.directory = "%ProgramFiles%\\Karvi"; f.value_type = 2; },
         "Der Treiber setzt für %…% nichts ein"},
        {"key missing", [](settings_facts& f) { f.key_present = false; f.value_present = false; f.directory.clear(); },
         "fehlt für diesen Windows-Benutzer. Der Treiber sucht comZendro.INI deshalb im Windows-Ordner"},
        {"value missing", [](settings_facts& f) { f.value_present = false; f.directory.clear(); },
         "„LOGOTreiber“ fehlt oder ist leer"},
        {"not a text", [](settings_facts& f) { f.value_type = 4; f.value_usable = false; f.directory.clear(); },
         "keine Zeichenfolge, sondern REG_DWORD"},
        {"INI missing", [](settings_facts& f) { f.ini_exists = false; },
         "Die Datei C:\\Karvi\\Treiber\\comZendro.INI gibt es nicht. Der Treiber nimmt dann COM1"},
        {"name cut", [](settings_facts& f) { f.name = "COM4:"; f.port = "COM4"; },
         "Der Treiber kürzt „Name=COM4:“ und öffnet COM4"},
        {"leading zero, same port", [](settings_facts& f) { f.name = "COM012"; f.port = "COM12"; },
         "Der Treiber liest „Name=COM012“ als COM12."},
        {"no COM port", [](settings_facts& f) { f.name = "LPT1"; f.port = "LPT1"; }, "„LPT1“ ist kein COM-Anschluss"},
        {"empty name", [](settings_facts& f) { f.name = ""; f.port = ""; }, "„Name“ ist leer"},
        {"Slave neither 1 nor 2", [](settings_facts& f) { f.slave = "ja"; }, "„Slave=ja“ gilt als 1"},
        {"folder missing", [](settings_facts& f) { f.ini_exists = false; f.folder_exists = false; },
         "Den Ordner C:\\Karvi\\Treiber gibt es nicht. Der Treiber findet comZendro.INI deshalb nicht und nimmt COM1 "
         "ohne Erweiterungs-Interface. Die Seite „Installieren“ legt den Ordner an"},
        {"relative folder", [](settings_facts& f) { f.directory = "..\\Treiber"; },
         "„LOGOTreiber“ nennt den Ordner „..\\Treiber“ ohne Laufwerk. Der Treiber sucht ihn von dem Ordner aus, in "
         "dem Karvi läuft"},
        {"folder on the current drive", [](settings_facts& f) { f.directory = "\\Karvi\\Treiber"; }, "ohne Laufwerk"},
        {"UTF-8 mark hides [Port]", [](settings_facts& f) { f.hidden_section = "Port"; },
         "comZendro.INI beginnt mit der Markierung „UTF-8 mit BOM“, und gleich dahinter steht [Port]. Windows "
         "übersieht diesen Abschnitt deshalb: der Treiber liest „Name“ nicht und öffnet COM1. „Übernehmen“ schreibt "
         "die Datei ohne die Markierung zurück"},
        {"UTF-8 mark hides [Konfiguration]", [](settings_facts& f) { f.hidden_section = "konfiguration"; },
         "der Treiber liest „Slave“ nicht und nimmt 1, also kein Erweiterungs-Interface."},
        {"an encoding that cannot be rewritten", [](settings_facts& f) { f.encoding_problem = "als „UTF-16 BE“"; },
         "als „UTF-16 BE“"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one pitfall from leaking into the next.
        settings_facts f = good_facts();
        c.change(f);
        // Only a phrase is searched for, so further warnings beside the expected one do not fail
        // the case; the message prints them all.
        EXPECT_NE(all(settings_warnings(f)).find(c.expected), std::string::npos)
            << c.what << ":\n" << all(settings_warnings(f));
    }
}

// The drivers installed for the whole PC, beside the folder this user's
// LOGOTreiber names: the same folder however it is written gives no word,
// another one says that Karvi will not find them and what to do.
TEST(check_settings, an_install_elsewhere_than_this_users_folder_is_said)
{
    // This sentence goes with each warning about an install elsewhere, whatever advice follows it,
    // and is therefore checked beside the phrase of the single case.
    const char* const differ = "Karvi sucht die Treiber für diesen Benutzer nur dort und findet die installierten "
                               "deshalb nicht.";
    // An installed copy is given as its folder, the folder's long form or "" and the kind of
    // install, "Setup" or "MSI"; the kind decides whether the advice may name the setup.
    struct place {
        const char* what;
        const char* directory;       // LOGOTreiber
        const char* long_directory;  // as Windows names it in full; "" when not had
        std::vector<installed_copy> installed;
        const char* expected;        // nullptr: no word about the install
    };
    // The folders count as equal despite case, also that of umlauts, slash for backslash and a
    // backslash at the end. "C:\PROGRA~2\Karvi\Treiber" matches only through the long forms, since
    // its own text differs from the installed folder. "C:\Karvi\Treiber2" beside
    // "C:\Karvi\Treiber" would pass as the same folder if only the beginning were compared.
    const place cases[] = {
        {"nothing installed", "C:\\Karvi\\Treiber", "", {}, nullptr},
        {"the same folder", "C:\\Karvi\\Treiber", "", {{"C:\\Karvi\\Treiber", "", "Setup"}}, nullptr},
        {"another case, a slash, a backslash at the end", "c:/karvi/treiber\\", "",
         {{"C:\\Karvi\\Treiber", "", "Setup"}}, nullptr},
        {"umlauts of either case", "C:\\Schüler\\Treiber", "", {{"C:\\SCHÜLER\\Treiber", "", "Setup"}}, nullptr},
        {"a short name for the same folder", "C:\\PROGRA~2\\Karvi\\Treiber", "C:\\Program Files (x86)\\Karvi\\Treiber",
         {{"C:\\Program Files (x86)\\Karvi\\Treiber", "C:\\Program Files (x86)\\Karvi\\Treiber", "Setup"}}, nullptr},
        {"another folder", "C:\\Schule\\Treiber", "", {{"C:\\Program Files (x86)\\Karvi\\Treiber", "", "Setup"}},
         "Die Treiber sind für diesen PC in C:\\Program Files (x86)\\Karvi\\Treiber installiert, aber „LOGOTreiber“ "
         "dieses Windows-Benutzers nennt C:\\Schule\\Treiber."},
        {"another folder: what to do", "C:\\Schule\\Treiber", "", {{"D:\\Treiber", "", "Setup"}},
         "stellen Sie in Karvi, angemeldet als dieser Benutzer, den Treiberordner D:\\Treiber ein, oder installieren "
         "Sie die Treiber für diesen Benutzer in C:\\Schule\\Treiber (Seite „Installieren“ oder das Setup)."},
        {"another folder: not the box", "C:\\Schule\\Treiber", "", {{"D:\\Treiber", "", "Setup"}},
         "„Problem beim Start von comZendro v1.3“, obwohl die Box in Ordnung ist"},
        {"another folder, the MSI's: not the setup, which does not install over it", "C:\\Schule\\Treiber", "",
         {{"D:\\Treiber", "", "MSI"}},
         "installieren Sie die Treiber für diesen Benutzer in C:\\Schule\\Treiber (Seite „Installieren“)."},
        {"the MSI's folder, written with a backslash at the end", "D:\\Treiber\\", "", {{"D:\\Treiber", "", "MSI"}},
         nullptr},
        {"a folder whose name only starts alike", "C:\\Karvi\\Treiber2", "", {{"C:\\Karvi\\Treiber", "", "Setup"}},
         differ},
    };
    for (const place& c : cases) {
        // The INI facts stay good although the directory changes, so the comparison with the
        // installed copies is what can add a warning about the install.
        settings_facts f = good_facts();
        f.directory = c.directory;
        f.long_directory = c.long_directory;
        f.installed = c.installed;
        const std::string t = all(settings_warnings(f));
        if (c.expected) {
            EXPECT_NE(t.find(c.expected), std::string::npos) << c.what << ":\n" << t;
            EXPECT_NE(t.find(differ), std::string::npos) << c.what << ":\n" << t;
        } else {
            // "installiert" serves as the mark of the install warning. The search heeds case and
            // the last letter, so neither the page name „Installieren“ nor the verb "installieren"
            // would match it.
            EXPECT_EQ(t.find("installiert"), std::string::npos) << c.what << ":\n" << t;
        }
    }

    /* no folder set for this user: the installed one is named to set */
    settings_facts none = good_facts();
    // Without a value there is no folder to compare with, so the warning has its own wording and
    // names the installed folder as the one to set.
    none.value_present = false;
    none.directory.clear();
    none.installed = {{"D:\\Treiber", "", "Setup"}};
    EXPECT_NE(all(settings_warnings(none)).find("für diesen Windows-Benutzer ist kein Treiberordner eingestellt. "
                                                "Stellen Sie in Karvi, angemeldet als dieser Benutzer, den "
                                                "Treiberordner D:\\Treiber ein."),
              std::string::npos)
        << all(settings_warnings(none));
    /* a LOGOTreiber the driver cannot use has its own warning, and no
       comparison beside it */
    settings_facts relative = good_facts();
    relative.directory = "..\\Treiber";
    relative.installed = {{"D:\\Treiber", "", "Setup"}};
    EXPECT_EQ(all(settings_warnings(relative)).find("installiert"), std::string::npos)
        << all(settings_warnings(relative));
}

/* COM012 opens COM12, the port meant: nothing is cut, so no advice to
   renumber the port */
TEST(check_settings, a_name_written_with_a_leading_zero_is_not_cut)
{
    // The warning that COM012 is read as COM12 may still come; only the word for cutting must be
    // absent, although name and port differ here just as they do with "COM4:".
    settings_facts f = good_facts();
    f.name = "COM012";
    f.port = "COM12";
    EXPECT_EQ(all(settings_warnings(f)).find("kürzt"), std::string::npos) << all(settings_warnings(f));
}

TEST(check_settings, text_is_code_page_1252)
{
    settings_facts f = good_facts();
    f.ini_exists = false;
    // Two facts are spoilt at once so that the text holds both quotation marks and a good number
    // of words to search for stray UTF-8.
    f.slave = "2 ; x";
    const std::string t = all(settings_warnings(f));
    // \x84 and \x93 are the opening and closing German quotation marks in code page 1252, one byte
    // each; in UTF-8 each takes three.
    EXPECT_NE(t.find("\x84Slave\x93"), std::string::npos);   // „Slave“
    // In UTF-8 the German umlauts and ß start with the byte C3, so a single text that escaped the
    // conversion to 1252 would show here if it held one.
    EXPECT_EQ(t.find("\xC3"), std::string::npos);            // no UTF-8 left
}

TEST(check_settings, a_missing_folder_is_named_instead_of_the_file)
{
    // Both facts are false, as they are when the folder is gone. The warning about the folder has
    // to replace the one about the file, since advice about a file in a folder that does not exist
    // would mislead.
    settings_facts f = good_facts();
    f.ini_exists = false;
    f.folder_exists = false;
    EXPECT_EQ(all(settings_warnings(f)).find("Die Datei"), std::string::npos) << all(settings_warnings(f));
}

TEST(check_settings, folders_that_may_not_be_written_to)
{
    // relative is the answer expected from directory_is_relative and reason a phrase from
    // unusable_directory_reason; the two are checked apart because a folder can be unusable
    // without being relative.
    struct folder {
        const char* directory;
        bool relative;
        const char* reason;   /* empty: usable */
    };
    // "C:Treiber" names a drive but no root, so it depends on that drive's current folder and
    // counts as relative, as does "\Treiber", which lacks the drive. Quotes and %…% also fail the
    // test for a leading drive, but the reason given must be the unusable folder, not the missing
    // drive: that check has to win. "C:\Karvi " has drive and root and fails only by its blank at
    // the end.
    const folder cases[] = {
        {"C:\\Karvi\\Treiber", false, ""},
        {"c:/Karvi", false, ""},
        {"\\\\server\\karvi", false, ""},
        {"..\\Treiber", true, "„LOGOTreiber“ nennt den Ordner „..\\Treiber“ ohne Laufwerk. Welchen Ordner der Treiber "
                               "damit meint, hängt davon ab, wo Karvi gestartet wird."},
        {"Treiber", true, "ohne Laufwerk"},
        {"C:Treiber", true, "ohne Laufwerk"},
        {"\\Treiber", true, "ohne Laufwerk"},
        {"\"C:\\Karvi\"", true, "keinen brauchbaren Ordner"},
        {"%ProgramFiles%\\Karvi", true, "keinen brauchbaren Ordner"},
        {"C:\\Karvi ", false, "keinen brauchbaren Ordner"},
    };
    for (const auto& c : cases) {
        settings_facts f = good_facts();
        // Only the directory changes; value_type stays as in good_facts, so %ProgramFiles% must be
        // refused by its text alone.
        f.directory = c.directory;
        EXPECT_EQ(directory_is_relative(c.directory), c.relative) << c.directory;
        const std::string reason = unusable_directory_reason(f);
        if (*c.reason == '\0')
            EXPECT_EQ(reason, "") << c.directory;
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.directory << ": " << reason;
    }
}

TEST(check_settings, com_port_names)
{
    // The check is strict: capital letters, a number that does not start with 0, and nothing
    // behind it. "com1" fails here, so input typed by hand has to be put in upper case first, as
    // judge_port_to_write does.
    for (const char* good : {"COM1", "COM9", "COM10", "COM256"})
        EXPECT_TRUE(looks_like_com_port(good)) << good;
    for (const char* bad : {"", "COM", "COM0", "COM1:", "LPT1", "COMX", "com1"})
        EXPECT_FALSE(looks_like_com_port(bad)) << bad;
}

/* one rule for „Übernehmen“ and the setup's /PORT= */
TEST(check_settings, a_port_to_write)
{
    // written is the port after the call. It is in upper case even when the verdict is a refusal,
    // as "com4:" becoming "COM4:" shows. Up to three digits may be written; "COM1234" has the form
    // of a COM port but gets a verdict of its own, apart from names like "LPT1".
    const struct {
        const char* typed;
        const char* written;
        port_to_write verdict;
    } cases[] = {
        {"COM4", "COM4", port_may_be_written},
        {"com12", "COM12", port_may_be_written},
        {"Com999", "COM999", port_may_be_written},
        {"COM", "COM", port_not_com},
        {"COM0", "COM0", port_not_com},
        {"COM012", "COM012", port_not_com},
        {"com4:", "COM4:", port_not_com},
        {"LPT1", "LPT1", port_not_com},
        {"", "", port_not_com},
        {"COM1234", "COM1234", port_renamed},
    };
    for (const auto& c : cases) {
        // judge_port_to_write changes its argument in place, so each case needs a string of its
        // own that can be written to.
        std::string port = c.typed;
        EXPECT_EQ(judge_port_to_write(port), c.verdict) << c.typed;
        EXPECT_EQ(port, c.written) << c.typed;
    }
    // The driver's view of a value from the file, in contrast to the rule for writing above: what
    // follows the port is dropped here, where the rule for writing refuses it.
    EXPECT_EQ(driver_port("com4 ; Kommentar"), "COM4");
    EXPECT_EQ(upper_case("comäx"), "COMäX") << "ASCII letters only";
}

// A refused set-up: error 1 is a vanished device under Wine only; every
// other error, and any on Windows, a device that is no serial port.
TEST(check_settings, a_refused_set_up_by_its_error_and_where_it_runs)
{
    // The same error is listed with and without Wine, since only the pair of both decides.
    struct refusal {
        unsigned long error;
        bool under_wine;
        set_up_failure expected;
    };
    const refusal cases[] = {
        {1, true, set_up_device_missing},   // Wine: a Ports entry or link leading to nothing
        {1, false, set_up_not_serial},      // Windows: a device that is no serial port
        {6, true, set_up_not_serial},       // Wine on /dev/null: a node, but no terminal
        {87, false, set_up_not_serial},
        {0, true, set_up_not_serial},       // no error given
    };
    for (const refusal& c : cases)
        EXPECT_EQ(judge_set_up_failure(c.error, c.under_wine), c.expected) << c.error << " " << c.under_wine;
    // The two failures need different help: a missing device calls for plugging the adapter in,
    // while one that is no serial port would not be mended by that.
    const std::string missing = set_up_failure_text(set_up_device_missing);
    EXPECT_NE(missing.find("Adapter ist abgezogen"), std::string::npos) << missing;
    EXPECT_NE(missing.find("Stecken Sie den Adapter ein"), std::string::npos) << missing;
    EXPECT_NE(set_up_failure_text(set_up_not_serial).find("kein serieller Anschluss"), std::string::npos);
}

TEST(check_ini, rewrite_keeps_every_other_line)
{
    // name and slave are the values to write, and an empty one means that its key is left as it
    // is, not that it is emptied.
    struct rewrite {
        const char* what;
        std::string before, name, slave, after;
    };
    // A comment behind a value has to move because the reader takes it as part of the value:
    // "Slave=2 ; mit Erweiterung" becomes a comment line and a clean "Slave=2". A missing key goes
    // in front of the blank line that closes its section, so Name=COM5 lands right under
    // Baud=9600. A file that stops after "Name=COM1" first gets its line end, then a blank line
    // and the new section. Of two Name lines the first is changed, as that is the one the reader
    // finds.
    const rewrite cases[] = {
        {"no file", "", "COM5", "2", "[Port]\r\nName=COM5\r\n\r\n[Konfiguration]\r\nSlave=2\r\n"},
        {"both keys there, comments and another section kept",
         "; Karvi-Treiber\r\n[Port]\r\nName=COM1\r\n\r\n[Konfiguration]\r\n; 2 mit Erweiterung\r\nSlave=1\r\n[Andere]\r\nA=b\r\n",
         "COM3", "2",
         "; Karvi-Treiber\r\n[Port]\r\nName=COM3\r\n\r\n[Konfiguration]\r\n; 2 mit Erweiterung\r\nSlave=2\r\n[Andere]\r\nA=b\r\n"},
        {"comment behind a value moves above it", "[Port]\r\nName=COM1\r\n[Konfiguration]\r\nSlave=2 ; mit Erweiterung\r\n",
         "COM4", "2", "[Port]\r\nName=COM4\r\n[Konfiguration]\r\n; mit Erweiterung\r\nSlave=2\r\n"},
        {"LF only becomes CR LF, case and blanks as the reader matches", "[port]\nname = com1\n[KONFIGURATION]\nslave=1\n",
         "COM2", "1", "[port]\r\nName=COM2\r\n[KONFIGURATION]\r\nSlave=1\r\n"},
        {"missing key goes to the end of its section", "[Port]\r\nBaud=9600\r\n\r\n[Konfiguration]\r\nSlave=1\r\n",
         "COM5", "1", "[Port]\r\nBaud=9600\r\nName=COM5\r\n\r\n[Konfiguration]\r\nSlave=1\r\n"},
        {"missing section appended", "[Port]\r\nName=COM1", "COM6", "2",
         "[Port]\r\nName=COM6\r\n\r\n[Konfiguration]\r\nSlave=2\r\n"},
        {"UTF-8 mark dropped", "\xEF\xBB\xBF[Port]\r\nName=COM1\r\n[Konfiguration]\r\nSlave=1\r\n", "COM1", "1",
         "[Port]\r\nName=COM1\r\n[Konfiguration]\r\nSlave=1\r\n"},
        {"only the first of two keys, commented key untouched",
         "[Port]\r\n;Name=COM9\r\nName=COM1\r\nName=COM2\r\n[Konfiguration]\r\nSlave=1\r\n", "COM3", "1",
         "[Port]\r\n;Name=COM9\r\nName=COM3\r\nName=COM2\r\n[Konfiguration]\r\nSlave=1\r\n"},
        {"umlauts in comments stay bytes", "; f\xFCr die Schule\r\n[Port]\r\nName=COM1\r\n[Konfiguration]\r\nSlave=1\r\n",
         "COM1", "2", "; f\xFCr die Schule\r\n[Port]\r\nName=COM1\r\n[Konfiguration]\r\nSlave=2\r\n"},
        {"an empty value keeps its key, even a missing one", "[Port]\r\nName=COM1 ; alt\r\n", "", "2",
         "[Port]\r\nName=COM1 ; alt\r\n\r\n[Konfiguration]\r\nSlave=2\r\n"},
        {"only the port", "[Port]\r\nName=COM1\r\n[Konfiguration]\r\nSlave=2\r\n", "COM4", "",
         "[Port]\r\nName=COM4\r\n[Konfiguration]\r\nSlave=2\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rewrite_ini(c.before, c.name, c.slave), c.after) << c.what;
}

// Builds a UTF-16 file with its mark from 1252 text by giving each byte a zero as its high byte.
// That is right for ASCII and for the umlauts, whose numbers agree, but not for bytes 80 to 9F
// such as the euro sign; tests add those as raw bytes. Each call writes a mark, so a piece joined
// on behind needs substr(2).
std::string utf16(const std::string& text_1252, bool big_endian)
{
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text_1252) {
        const char zero = '\0';
        // The zero is added as a character with a count of one, because the literal "\0" would be
        // taken as an empty string and add nothing.
        out += big_endian ? std::string(1, zero) + c : std::string(1, c) + zero;
    }
    return out;
}

/* The port and slave value the driver ends up with, by Windows' reader */
std::string windows_port(const std::string& bytes)
{
    char name[port_name_size], device[port_device_size];
    // Takes the same two steps as the driver's settings: the profile reader with COM1 as its
    // default, then choose_port, which makes the port name from the value. The bytes go in
    // undecoded, with mark and all, because a hidden section shows only that way.
    choose_port(windows_profile_string(bytes, "Port", "Name", "COM1", 2048).c_str(), name, device);
    return name;
}

std::string windows_slave(const std::string& bytes)
{
    // The default "1" comes back when section or key is not found, so a result of "1" can mean
    // either a value in the file or none at all.
    return windows_profile_string(bytes, "Konfiguration", "Slave", "1", 2048);
}

TEST(check_ini, each_kind_of_file_as_windows_reads_it_and_after_the_rewrite)
{
    // 1,048,576 characters, far beyond the 2048 passed to the reader for a value; a long line must
    // neither stop the search for [Port] nor be cut by the rewrite.
    const std::string mb(1 << 20, 'x');
    struct file {
        const char* what;
        std::string bytes;
        std::string port, slave;   /* what Windows' reader gives the driver today */
        bool rewritable;
        std::string kept;          /* a line the rewrite must keep */
    };
    // Where COM1 or 1 is expected although the file names something else, the reader did not find
    // the key. "[Port]]" is a section of another name, and a second [Port] is not searched once
    // the first was found without Name. For the bare "Name" line the result is COM1, not the COM3
    // below it, and the rewrite must get COM5 in ahead of that line, which is itself kept.
    const file cases[] = {
        {"ANSI", "; f\xFCr Raum 12\r\n[Port]\r\nName=COM3\r\n[Konfiguration]\r\nSlave=2\r\n", "COM3", "2", true,
         "; f\xFCr Raum 12"},
        {"UTF-8 mark, [Port] on its first line: Windows does not see it",
         "\xEF\xBB\xBF[Port]\r\nName=COM3\r\n[Konfiguration]\r\nSlave=2\r\n", "COM1", "2", true, "[Konfiguration]"},
        {"UTF-8 mark, [Konfiguration] on its first line", "\xEF\xBB\xBF[Konfiguration]\r\nSlave=2\r\n[Port]\r\nName=COM3\r\n",
         "COM3", "1", true, "[Port]"},
        {"UTF-8 mark before a comment: harmless", "\xEF\xBB\xBF; Karvi\r\n[Port]\r\nName=COM3\r\n", "COM3", "1", true, "[Port]"},
        {"UTF-16 LE: read as text", utf16("; f\xFCr Raum 12\r\n[Port]\r\nName=COM3\r\n[Konfiguration]\r\nSlave=2\r\n", false),
         "COM3", "2", true, "; f\xFCr Raum 12"},
        {"UTF-16 BE", utf16("[Port]\r\nName=COM3\r\n", true), "COM1", "1", false, ""},
        {"CR alone", "[Port]\rName=COM3\r[Konfiguration]\rSlave=2", "COM3", "2", true, "[Konfiguration]"},
        {"[Port]] opens another section", "[Port]]\r\nName=COM3\r\n", "COM1", "1", true, "[Port]]"},
        {"Name without =: a key without a value", "[Port]\r\nName\r\nName=COM3\r\n", "COM1", "1", true, "Name=COM3"},
        {"a 1 MB line", "; " + mb + "\r\n[Port]\r\nName=COM3\r\n", "COM3", "1", true, "; " + mb},
        {"no final line end", "[Konfiguration]\r\nSlave=2", "COM1", "2", true, "[Konfiguration]"},
        {"quotes around the value", "[Port]\r\nName = \"COM4\" \r\n", "COM4", "1", true, ""},
        {"only the first of two [Port] sections", "[Port]\r\nBaud=1\r\n[Port]\r\nName=COM3\r\n", "COM1", "1", true,
         "Baud=1"},
        {"keys before any section belong to none", "Name=COM3\r\n[Port]\r\n", "COM1", "1", true, "Name=COM3"},
    };
    for (const auto& c : cases) {
        // The undecoded bytes are read first, which fixes what the driver gets before anything is
        // rewritten.
        EXPECT_EQ(windows_port(c.bytes), c.port) << c.what;
        EXPECT_EQ(windows_slave(c.bytes), c.slave) << c.what;
        const ini_decoded d = decode_ini(c.bytes);
        EXPECT_EQ(d.rewritable, c.rewritable) << c.what;
        // A file that cannot be rewritten has to say why, and its text is not used further, as it
        // need not hold the whole file.
        if (!d.rewritable) {
            EXPECT_FALSE(d.problem.empty()) << c.what;
            continue;
        }
        /* the rewrite and the reader see the same file: Windows reads what
           was written, and nothing else changed */
        const std::string after = rewrite_ini(d.text, "COM5", "2");
        EXPECT_EQ(windows_port(after), "COM5") << c.what;
        EXPECT_EQ(windows_slave(after), "2") << c.what;
        if (!c.kept.empty()) {
            // The line end is part of the search, so a kept line must be whole at its end, and in
            // files with CR alone the line ends must have become CR LF.
            EXPECT_NE(after.find(c.kept + "\r\n"), std::string::npos) << c.what;
        }
        // compare gives 0 only when the first three bytes are the mark; left in place, it would
        // hide a section on the first line from Windows again.
        EXPECT_NE(after.compare(0, 3, "\xEF\xBB\xBF"), 0) << c.what << ": written without the mark";
        // A zero byte would be a remnant of UTF-16, which must be gone after decoding.
        EXPECT_EQ(after.find('\0'), std::string::npos) << c.what;
        /* a key the rewrite leaves alone reads as before */
        const std::string port_only = rewrite_ini(d.text, "COM5", "");
        // Compared with the reading of d.text, not of the original bytes. With a mark in front of
        // [Konfiguration] the bytes give Slave 1, because the section is hidden, but the text
        // without the mark gives the 2 that stands in the file.
        EXPECT_EQ(windows_slave(port_only), windows_slave(d.text)) << c.what;
    }
}

TEST(check_ini, what_cannot_be_rewritten_is_named)
{
    struct refusal {
        const char* what;
        std::string bytes;
        ini_encoding encoding;
        const char* expected;
    };
    // The raw pieces are little endian: 92 21 is U+2192. 3D D8 00 DE is the pair D83D DE00, which
    // gives 10000 + (3D << 10) + 200 = 1F600 in hex; the same first half followed by an ordinary x
    // is half a pair. The lengths 2 and 4 are passed because a string made from a bare literal
    // would stop at the first zero byte. Line numbers in the message count from 1.
    const refusal cases[] = {
        {"UTF-16 BE", utf16("[Port]\r\n", true), ini_utf16_be, "als „UTF-16 BE“ gespeichert"},
        {"a character 1252 lacks", utf16("[Port]\r\n; ", false) + std::string("\x92\x21", 2), ini_utf16_le,
         "in Zeile 2 das Zeichen U+2192, das es in ANSI (Codepage 1252) nicht gibt"},
        {"a character beyond 16 bits", utf16("; ", false) + std::string("\x3D\xD8\x00\xDE", 4), ini_utf16_le,
         "das Zeichen U+1F600"},
        {"half a character pair", utf16("; ", false) + std::string("\x3D\xD8", 2) + utf16("x", false).substr(2),
         ini_utf16_le, "ein halbes Zeichen"},
        {"an odd number of bytes", utf16("[Port]", false) + "x", ini_utf16_le, "ungerade Zahl von Bytes"},
        {"zero bytes without a mark", std::string("[\0P\0", 4), ini_undecodable, "Null-Bytes"},
    };
    for (const auto& c : cases) {
        const ini_decoded d = decode_ini(c.bytes);
        EXPECT_FALSE(d.rewritable) << c.what;
        EXPECT_EQ(d.encoding, c.encoding) << c.what;
        // The encoding and the reason are both checked, since one encoding can fail for several
        // reasons, as the four UTF-16 LE cases do.
        EXPECT_NE(d.problem.find(c.expected), std::string::npos) << c.what << ": " << d.problem;
    }
    /* what 1252 holds comes through, the euro sign among it */
    const ini_decoded euro =
        decode_ini(utf16("; 5 ", false) + std::string("\xAC\x20", 2) + utf16(" \xE4\xF6\xFC\xDF\r\n", false).substr(2));
    EXPECT_TRUE(euro.rewritable);
    // AC 20 is U+20AC, the euro sign, which 1252 keeps at 80; the umlauts and ß keep their numbers
    // and only lose the zero byte.
    EXPECT_EQ(euro.text, "; 5 \x80 \xE4\xF6\xFC\xDF\r\n");
}

TEST(check_ini, a_mark_hides_the_section_on_its_line)
{
    // Returns the section's name without brackets. Blanks between mark and bracket do not help it,
    // a comment on the first line keeps the later [Port] visible, and without a mark nothing is
    // hidden.
    EXPECT_EQ(section_hidden_by_mark("\xEF\xBB\xBF[Port]\r\nName=COM3\r\n"), "Port");
    EXPECT_EQ(section_hidden_by_mark("\xEF\xBB\xBF  [Konfiguration]\nSlave=2"), "Konfiguration");
    EXPECT_EQ(section_hidden_by_mark("\xEF\xBB\xBF; Karvi\r\n[Port]\r\n"), "");
    EXPECT_EQ(section_hidden_by_mark("[Port]\r\n"), "");
}

// Makes the smallest header pe_kind_of needs in 512 bytes of zeros: "MZ" at the start, the offset
// of the PE header at 3C, and there the signature, the machine 4 bytes in and the characteristics
// 22 bytes in. With the header at 80 these two fall on 84 and 96. Both are written low byte first,
// as the format wants.
std::vector<uint8_t> pe_file(uint16_t machine, uint16_t characteristics)
{
    std::vector<uint8_t> f(0x200, 0);
    f[0] = 'M';
    f[1] = 'Z';
    // One byte is enough for the offset, since 80 is below 100 in hex and the other three are
    // already zero.
    f[0x3C] = 0x80;
    // The length 4 takes in the two zero bytes that belong to the signature; a string copy would
    // stop before them.
    std::memcpy(&f[0x80], "PE\0\0", 4);
    f[0x84] = machine & 0xFF;
    f[0x85] = machine >> 8;
    f[0x96] = characteristics & 0xFF;
    f[0x97] = characteristics >> 8;
    return f;
}

TEST(check_usb, pe_header_kinds)
{
    struct kind {
        std::vector<uint8_t> data;
        pe_kind expected;
    };
    std::vector<uint8_t> pointing_outside = pe_file(0x14C, 0x2102);
    // Sets the header offset to 1F0. From there to the end at 200 are only 16 bytes, fewer than
    // the 24 of signature and file header, so reading the characteristics would run past the data.
    pointing_outside[0x3C] = 0xF0;
    pointing_outside[0x3D] = 0x01;
    // The flag 2000 in the characteristics marks a DLL: 2102 and 2022 have it, 0102 does not,
    // which refuses an otherwise good i386 file. The last two fail earlier: ten bytes end before
    // the offset at 3C, and 512 zeros lack the "MZ".
    const kind cases[] = {
        {pe_file(0x14C, 0x2102), pe_dll_i386},
        {pe_file(0x8664, 0x2022), pe_dll_64bit},
        {pe_file(0x1C0, 0x2102), pe_dll_other},
        {pe_file(0x14C, 0x0102), pe_not_a_dll},
        {pointing_outside, pe_not_a_program},
        {std::vector<uint8_t>(10, 'M'), pe_not_a_program},
        {std::vector<uint8_t>(0x200, 0), pe_not_a_program},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pe_kind_of(c.data.data(), c.data.size()), c.expected);
}

}

namespace {

TEST(check_search, verdicts)
{
    // box asks whether at least one byte came back to either query; both_whole asks for the full
    // replies, 1 byte without and 2 bytes with the extension interface.
    struct verdict {
        probe_result r;
        bool box, both_whole;
        const char* expected;
    };
    // A port that opened and was set up; the two counts are the bytes received for each query.
    auto replies = [](const char* port, size_t master, size_t both) {
        probe_result r;
        r.port = port;
        r.master_bytes = master;
        r.both_bytes = both;
        return r;
    };
    // A port at which no query was sent, either because it did not open or because its set-up
    // failed; the byte counts stay at their defaults.
    auto failed = [](const char* port, unsigned long error, bool set_up_failed) {
        probe_result r;
        r.port = port;
        r.open_error = error;
        r.set_up_failed = set_up_failed;
        return r;
    };
    /* under Wine, error 1 from the set-up is a device gone behind its name */
    auto refused = [&](unsigned long error, bool under_wine) {
        // open_error is 0 because the port did open; the number of the refusal goes into
        // set_up_error, and only together with under_wine does it pick the text.
        probe_result r = failed("COM5", 0, true);
        r.set_up_error = error;
        r.under_wine = under_wine;
        return r;
    };
    probe_result cancelled = replies("COM9", 0, 0);
    // No bytes came back here either, so probe_text has to look at cancelled before it may say
    // that no interface answers.
    cancelled.cancelled = true;
    // One byte for each query, (1, 1), counts as a box but not as whole, since the second reply
    // needs 2. Error 5 on COM3 appears twice because an entry checks one phrase and that text
    // names two possible causes. An error without its own wording, such as 31, is given by its
    // number.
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
    for (const auto& c : cases) {
        EXPECT_EQ(box_answers(c.r), c.box) << c.expected;
        EXPECT_EQ(both_replies_whole(c.r), c.both_whole) << c.expected;
        EXPECT_NE(probe_text(c.r).find(c.expected), std::string::npos) << probe_text(c.r);
        /* no reply shows an extension box */
        EXPECT_EQ(probe_text(c.r).find("Erweiterungs-Interface antwortet"), std::string::npos) << probe_text(c.r);
    }
}

TEST(check_search, summary_names_every_answering_port_and_claims_no_extension_box)
{
    // extension_note says whether the text must explain that the search cannot show an extension
    // interface.
    struct summary {
        std::vector<std::string> answering;
        bool cancelled;
        const char* expected;
        bool extension_note;
    };
    // Cancelling changes the wording for no port and for one, because the ports not yet tried may
    // still have an interface. Names are joined by commas with "und" before the last, so two ports
    // have no comma.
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
        const bool note = t.find("Ob ein Erweiterungs-Interface angeschlossen ist, zeigt die Suche nicht: auch ein "
                                 "Interface ohne Erweiterung antwortet auf die Abfrage mit Erweiterungs-Interface. "
                                 "„Übernehmen“ lässt deshalb Slave, wie es in comZendro.INI steht") != std::string::npos;
        // The note is compared in both directions: it must come as soon as one port answers, and
        // must be absent when there is no interface to speak of.
        EXPECT_EQ(note, c.extension_note) << t;
        if (c.extension_note) {
            EXPECT_NE(t.find("Eingänge 9–16"), std::string::npos) << t;
        }
    }
    probe_result silent, answering;
    silent.port = "COM3";
    answering.port = "COM5";
    answering.master_bytes = 1;
    // The result keeps the order of the probes and does not drop repeats: COM5 was handed in twice
    // and comes out twice, while the silent port is left out.
    EXPECT_EQ(answering_ports({silent, answering, answering}), (std::vector<std::string>{"COM5", "COM5"}));
}

TEST(check_search, progress_lines)
{
    // The position comes first, then the total.
    EXPECT_EQ(progress_text("COM7", 2, 4), "Prüfe COM7 (2 von 4) …");
    EXPECT_EQ(finished_text(4, 4, false), "Fertig: 4 Anschlüsse geprüft.");
    EXPECT_EQ(finished_text(1, 1, false), "Fertig: 1 Anschluss geprüft.");
    // After a cancel the noun follows the total, not the number done: 1 of 3 still takes the
    // plural, where 1 of 1 above takes the singular.
    EXPECT_EQ(finished_text(1, 3, true), "Abgebrochen nach 1 von 3 Anschlüssen.");
}

TEST(check_search, port_list_from_serialcomm_and_the_device_names)
{
    // Names end in a zero each and the list in an empty name. The literal adds one more zero of
    // its own, which sizeof - 1 leaves out. Small letters are raised, so com3 counts, while COM,
    // COM0 and COMX are no ports; the order stays that of the list.
    const char devices[] = "C:\0COM12\0LPT1\0com3\0COM0\0COM\0COMX\0NUL\0GLOBALROOT\0COM5\0\0";
    EXPECT_EQ(com_names_in_device_list(devices, sizeof devices - 1),
              (std::vector<std::string>{"COM12", "COM3", "COM5"}));
    /* a buffer that ends without its final zero */
    const char cut[] = {'C', 'O', 'M', '4', '\0', 'C', 'O', 'M', '6'};
    // COM6 has no zero behind it, so the length alone must end the last name; searching for the
    // zero would leave the array.
    EXPECT_EQ(com_names_in_device_list(cut, sizeof cut), (std::vector<std::string>{"COM4", "COM6"}));
    EXPECT_TRUE(com_names_in_device_list("", 0).empty());

    // The first list is SERIALCOMM, the second the device names. Ports are sorted by number, so
    // COM10 follows COM5 where a sort by text would put it first. COM5 and com3 are in both lists
    // and appear once, as known to SERIALCOMM; COM2 and COM12 are not and get the star.
    const auto ports = merge_port_lists({"COM10", "COM3", "COM5"}, {"COM5", "COM12", "com3", "COM2"});
    std::string t;
    for (const auto& p : ports)
        t += p.name + (p.in_serialcomm ? " " : "* ");
    EXPECT_EQ(t, "COM2* COM3 COM5 COM10 COM12* ");
    EXPECT_EQ(port_list_text(ports),
              "COM-Anschlüsse, die Windows kennt (HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM und die "
              "Gerätenamen von Windows):\r\n  COM2*  COM3  COM5  COM10  COM12*\r\n  * nur als Gerätename, nicht in "
              "SERIALCOMM (manche virtuellen COM-Treiber, oder ein von Hand verbundener Anschluss)\r\n");
    // The explanation of the star must be absent when no port carries one.
    EXPECT_EQ(port_list_text(merge_port_lists({"COM1"}, {})).find("nur als Gerätename"), std::string::npos);
}
}
