// The Übernehmen page's refusals and failures: what it cannot write is
// refused and the file left as it was; a write that fails half-way leaves
// the file and its backup byte for byte; a file the driver then reads
// otherwise is put back.
#include "check_window_fixture.h"

#include <functional>
#include <string>

namespace check_window_testing {
namespace {

// Each case lays out the file, adds one obstacle and then tries to write COM5 through the page.
// The content is valid in the first two cases, so only the obstacle can stop the write; in others
// the bytes themselves are the obstacle. A refusal has to come before the backup is made, which is
// why no .bak may exist afterwards.
TEST_F(check_window_test, apply_refuses_what_it_cannot_write_and_leaves_the_file)
{
    const std::string ini = driver_folder + "\\comZendro.INI", bak = ini + ".bak";
    const std::string plain = "[Port]\r\nName=COM1\r\n";
    struct refusal {
        const char* what;
        // Doubles as the expected content after the click, since a refusal changes nothing.
        std::string content;   /* the file before; empty: none */
        // Runs after the file is written and before the page is opened. The folder case depends on
        // this, because the name must still be free for CreateDirectoryA.
        std::function<void()> arrange;
        const char* expected;
        // Whether the button for a restart with administrator rights must be enabled after the
        // refusal. Only the two cases of a denied folder expect it; more rights would not help
        // with the others.
        bool elevate;
    };
    // Strings with zero bytes carry their length, or they would end at the first one: the UTF-16
    // BE case is FE FF 00 5B 00 50, six bytes. In the next case the bytes 92 21 are U+2192 in
    // little-endian order, and substr(2) drops the two-byte mark of the second piece, so that only
    // the start of the file has one.
    const refusal cases[] = {
        {"read-only file", plain, [&] { fake::read_only_file = ini; },
         "Nicht geschrieben: C:\\karvi_test\\comZendro.INI ist schreibgeschützt. Heben Sie den Schreibschutz auf: "
         "im Explorer mit der rechten Maustaste auf die Datei klicken, „Eigenschaften“ wählen, den Haken bei "
         "„Schreibgeschützt“ entfernen",
         false},
        {"folder without write rights", plain, [&] { fake::denied_folder = driver_folder + "\\"; },
         "Nicht geschrieben: C:\\karvi_test\\comZendro.INI\r\nDafür braucht es Administratorrechte", true},
        {"folder without write rights, no file yet", "", [&] { fake::denied_folder = driver_folder + "\\"; },
         "Dafür braucht es Administratorrechte", true},
        {"the path is a folder", "", [&] { CreateDirectoryA(ini.c_str(), nullptr); },
         "Nicht geschrieben: C:\\karvi_test\\comZendro.INI ist ein Ordner, keine Datei.", false},
        {"UTF-16 BE", std::string("\xFE\xFF\0[\0P", 6), [] {},
         "comZendro.INI ist als „UTF-16 BE“ gespeichert", false},
        {"UTF-16 LE with a character code page 1252 lacks",
         utf16_le("; Raum 12 ") + std::string("\x92\x21", 2) + utf16_le("\r\n[Port]\r\nName=COM1\r\n").substr(2),
         [] {}, "enthält in Zeile 1 das Zeichen U+2192, das es in ANSI (Codepage 1252) nicht gibt", false},
        {"zero bytes without a mark", std::string("[\0P\0o\0r\0t\0]\0", 12), [] {},
         "comZendro.INI enthält Null-Bytes, aber keine Markierung einer Codierung", false},
    };
    for (const auto& c : cases) {
        // The earlier case's file and backup go first, so the checks below see only what this case
        // left.
        remove_ini(test_driver_directory);
        DeleteFileA(bak.c_str());
        if (!c.content.empty())
            write_ini(test_driver_directory, c.content);
        c.arrange();
        select_page(page_apply);
        SetWindowTextA(GetDlgItem(window, id_apply_port), "COM5");
        click(id_apply_write);
        // Taken before the fakes are reset, so the text belongs to the refused write.
        const std::string report = control_text(id_apply_report);
        // Ends the arranged fault. Otherwise the read-only or denied state would reach into the
        // next case and give it the wrong message.
        fake::install();
        // Takes effect only in the case where the path is a folder. On a regular file
        // RemoveDirectoryA fails and leaves the file alone, so the content check below still
        // holds.
        RemoveDirectoryA(ini.c_str());
        EXPECT_NE(report.find(c.expected), std::string::npos) << c.what << ":\n" << report;
        EXPECT_EQ(report.find("Geschrieben"), std::string::npos) << c.what << ":\n" << report;
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(window, id_apply_elevate)) != 0, c.elevate) << c.what;
        EXPECT_EQ(read_file(ini), c.content.empty() ? "<none>" : c.content) << c.what;
        EXPECT_FALSE(exists(bak)) << c.what << ": no backup of a file not written";
        EXPECT_FALSE(exists(ini + ".neu")) << c.what;
    }
}

// Every fault is tried twice: with no backup yet, where the write makes one first, and with a
// backup from an earlier write, which must not be replaced by the newer content.
TEST_F(check_window_test, a_write_that_fails_half_way_leaves_the_file_and_its_backup)
{
    const std::string ini = driver_folder + "\\comZendro.INI", bak = ini + ".bak";
    const std::string original = "; vom Hausmeister\r\n[Port]\r\nName=COM1\r\n[Konfiguration]\r\nSlave=1\r\n";
    struct fault {
        const char* what;
        // Holding n makes the nth call from now fail: 2 lets the backup's call through and hits
        // the file's own, 1 hits the very next call.
        int* count;           /* the fake's call count to arm */
        const char* expected;
        // False only for the short write: there the call itself succeeds and merely reports fewer
        // bytes, so there is no error of Windows to quote.
        bool windows_error;   /* the message carries the failed call's own error */
    };
    const fault faults[] = {
        {"short write", &fake::short_write, "Die neue Datei ließ sich nicht ganz schreiben: Windows nahm nur ", false},
        {"disk full", &fake::failed_write, "Die neue Datei ließ sich nicht schreiben. Windows meldet: ", true},
        {"stick pulled before the flush", &fake::failed_flush,
         "Die neue Datei ließ sich nicht auf den Datenträger bringen. Windows meldet: ", true},
        {"replacing refused", &fake::failed_move,
         "Die neue Datei ließ sich nicht an die Stelle von C:\\karvi_test\\comZendro.INI setzen. Windows meldet: ", true},
    };
    for (const auto& f : faults) {
        write_ini(test_driver_directory, original);
        DeleteFileA(bak.c_str());
        select_page(page_apply);

        /* the first write: the backup goes out first, then the file itself
           fails */
        *f.count = 2;
        SetWindowTextA(GetDlgItem(window, id_apply_port), "COM5");
        click(id_apply_write);
        std::string report = control_text(id_apply_report);
        EXPECT_NE(report.find(std::string("Nicht geschrieben: C:\\karvi_test\\comZendro.INI\r\n") + f.expected),
                  std::string::npos)
            << f.what << "\n" << report;
        EXPECT_NE(report.find("Die alte Datei ist unverändert."), std::string::npos) << f.what << "\n" << report;
        // Compared in both directions, so a quoted error where none belongs fails as well as a
        // missing one.
        EXPECT_EQ(report.find("Windows meldet") != std::string::npos, f.windows_error)
            << f.what << ": only the failed call's own error\n" << report;
        EXPECT_EQ(read_file(ini), original) << f.what;
        // Unlike after a refusal, a backup exists here: it was complete before the file's own
        // write failed.
        EXPECT_EQ(read_file(bak), original) << f.what;
        EXPECT_FALSE(exists(ini + ".neu")) << f.what;

        /* a write that works, then one that fails: the backup still holds
           the file as it was before the first write */
        fake::install();
        // The port field still holds COM5 from the failed attempt, so this is the same write
        // again, now without the fault.
        click(id_apply_write);
        report = control_text(id_apply_report);
        // Stops here on failure, since the second round needs a file that really differs from the
        // backup.
        ASSERT_NE(report.find("Geschrieben"), std::string::npos) << f.what << "\n" << report;
        EXPECT_NE(report.find("Die Sicherung C:\\karvi_test\\comZendro.INI.bak ist von früher und bleibt, wie sie ist"),
                  std::string::npos)
            << f.what << "\n" << report;
        // Holds COM5 while the backup holds COM1, so the checks below can tell which of the two
        // contents a failure left behind.
        const std::string first = read_file(ini);
        *f.count = 1;
        // A third port, so that a write which went through in spite of the fault would show in the
        // file.
        SetWindowTextA(GetDlgItem(window, id_apply_port), "COM7");
        click(id_apply_write);
        fake::install();
        EXPECT_NE(control_text(id_apply_report).find(f.expected), std::string::npos) << f.what;
        EXPECT_EQ(read_file(ini), first) << f.what;
        EXPECT_EQ(read_file(bak), original) << f.what;
        EXPECT_FALSE(exists(ini + ".neu")) << f.what;
    }
}

// After writing, the page reads the file back as the driver would and compares that with what was
// asked for. The fake makes this reading come out as the defaults, COM1 without the extension, so
// the write has to be undone: by the old file where there was one, by deleting where there was
// none.
TEST_F(check_window_test, a_file_the_driver_reads_otherwise_is_put_back)
{
    const std::string ini = driver_folder + "\\comZendro.INI";
    const std::string original = "[Port]\r\nName=COM3\r\n";
    write_ini(test_driver_directory, original);
    select_page(page_apply);
    // Has to differ from COM1, the port the faked reading gives, or wish and reading would agree
    // and nothing would be put back.
    SetWindowTextA(GetDlgItem(window, id_apply_port), "COM5");
    fake::reader_sees_defaults = true;   /* as if the reader saw another file than the rewrite */
    click(id_apply_write);
    // Switched off at once, so only the reading that follows the write is false.
    fake::reader_sees_defaults = false;
    const std::string report = control_text(id_apply_report);
    EXPECT_NE(report.find("Nicht übernommen: C:\\karvi_test\\comZendro.INI\r\nNach dem Schreiben liest der Treiber aus "
                          "der Datei COM1 ohne Erweiterungs-Interface, gemeint war COM5 ohne Erweiterungs-Interface. Die "
                          "alte Datei ist deshalb wieder an ihrem Platz."),
              std::string::npos)
        << report;
    EXPECT_EQ(read_file(ini), original);

    /* where there was no file, none is left */
    remove_ini(test_driver_directory);
    // The field still holds COM5, so the same mismatch arises, this time with no old file to
    // return to.
    fake::reader_sees_defaults = true;
    click(id_apply_write);
    fake::reader_sees_defaults = false;
    EXPECT_NE(control_text(id_apply_report).find("Die neue Datei ist deshalb wieder gelöscht."), std::string::npos)
        << control_text(id_apply_report);
    EXPECT_FALSE(exists(ini));
}

}
}
