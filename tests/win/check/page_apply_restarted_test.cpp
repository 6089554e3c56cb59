// The Übernehmen page of a program with administrator rights: restarted
// from the teacher's program, it writes comZendro.INI into the folder it
// was handed on its command line (/ordner:), not into the folder the
// administrator's LOGOTreiber names; a folder it refuses, and a start by
// hand with no folder, write nothing until the teacher gives one. Here the
// administrator's LOGOTreiber names the fixture's driver folder, and the
// teacher's folder is another.
#include "check_window_fixture.h"

#include <cstring>
#include <string>

#include "write_folder.h"

namespace check_window_testing {
namespace {

// The two INIs differ in port and in slave setting, COM5 with 1 against COM3 with 2, so any value
// on the page or in a report shows which file it came from.
const char admin_ini_text[] = "[Port]\r\nName=COM5\r\n[Konfiguration]\r\nSlave=1\r\n";
// The comment line at the top must survive a write unchanged.
const char teacher_ini_text[] = "; Lehrerzimmer\r\n[Port]\r\nName=COM3\r\n[Konfiguration]\r\nSlave=2\r\n";

// Sets up two folders with an INI each, the administrator's and the teacher's, and a program that
// counts as elevated. A test hands over its arguments with start_with, which also opens the page,
// and then compares both files with the texts above.
class restarted_test : public check_window_test {
public:
    /* a letter of code page 1252 beyond ASCII, as a folder's name has it */
    const std::wstring teacher_folder = L"C:\\karvi_lehrer_\u00fc";
    // The same folder as teacher_folder, spelled in code page 1252, where the byte FC is the
    // letter U+00FC. The two spellings must be changed together.
    const std::string teacher_ini = "C:\\karvi_lehrer_\xfc\\comZendro.INI";
    const std::string admin_ini = driver_folder + "\\comZendro.INI";

    // The base class goes first, as its window and driver folder are used here. The elevated state
    // is set before any start_with, and a test that wants an ordinary start turns it off again
    // before that call.
    void SetUp() override
    {
        check_window_test::SetUp();
        write_ini(test_driver_directory, admin_ini_text);
        CreateDirectoryW(teacher_folder.c_str(), nullptr);
        write_ini("C:\\karvi_lehrer_\xfc", teacher_ini_text);
        fake::elevated = true;
    }

    // RemoveDirectoryW removes only an empty folder, so the INI, its backup and a leftover .neu go
    // first; names that don't exist are simply passed over.
    void TearDown() override
    {
        // Widens the name byte by byte, which is right only because these names are plain ASCII.
        for (const char* f : {"comZendro.INI", "comZendro.INI.bak", "comZendro.INI.neu"})
            DeleteFileW((teacher_folder + L"\\" + std::wstring(f, f + strlen(f))).c_str());
        RemoveDirectoryW(teacher_folder.c_str());
        check_window_test::TearDown();
    }

    /* as main.cpp takes the program's command line */
    void start_with(const std::wstring& arguments)
    {
        take_handed_folder((L"\"C:\\Karvi\\interface_pruefung.exe\" /seite:uebernehmen /neustart " + arguments).c_str());
        // Goes by way of another page, so that the apply page is entered anew after the folder was
        // handed over.
        select_page(page_settings);
        select_page(page_apply);
    }

    // Read with the wide call, so that a letter outside the code page would not be lost before the
    // comparison. Text beyond 511 characters would be cut off.
    std::wstring folder_field()
    {
        wchar_t text[512] = L"";
        GetWindowTextW(GetDlgItem(window, id_apply_folder), text, 512);
        return text;
    }
    bool field_read_only() { return (GetWindowLongW(GetDlgItem(window, id_apply_folder), GWL_STYLE) & ES_READONLY) != 0; }
};

// Follows a handed folder from the command line to the written file: the field is locked to it,
// the port and the tick come from the teacher's INI, and both the write and its backup land there.
TEST_F(restarted_test, the_restarted_program_writes_the_ini_of_the_folder_it_was_handed)
{
    start_with(folder_argument(teacher_folder));
    EXPECT_EQ(folder_field(), teacher_folder);
    EXPECT_TRUE(field_read_only());
    std::string report = control_text(id_apply_report);
    EXPECT_NE(report.find("Geschrieben wird in: " + teacher_ini + "\r\nDas ist die Datei des angemeldeten "
                          "Windows-Benutzers: das Programm ohne Administratorrechte hat ihren Ordner beim Neustart "
                          "mitgegeben.\r\nDort liest der Treiber jetzt: Name „COM3“, Slave „2“, also COM3 mit "
                          "Erweiterungs-Interface."),
              std::string::npos)
        << report;
    // The report may not mention the administrator's folder at all, not even beside the right one.
    EXPECT_EQ(report.find("C:\\karvi_test"), std::string::npos) << "the administrator's folder\n" << report;
    EXPECT_EQ(control_text(id_apply_port), "COM3") << "what the driver reads in the teacher's file";
    EXPECT_TRUE(checked(id_apply_slave));

    // Only the port is changed. The tick stays as it was read from Slave=2, so the file must keep
    // that line.
    SetWindowTextA(GetDlgItem(window, id_apply_port), "COM7");
    click(id_apply_write);
    report = control_text(id_apply_report);
    EXPECT_NE(report.find("Geschrieben: " + teacher_ini), std::string::npos) << report;
    EXPECT_NE(report.find("Der Treiber öffnet jetzt COM7, mit Erweiterungs-Interface."), std::string::npos) << report;
    EXPECT_EQ(read_file(teacher_ini), "; Lehrerzimmer\r\n[Port]\r\nName=COM7\r\n[Konfiguration]\r\nSlave=2\r\n");
    EXPECT_EQ(read_file(teacher_ini + ".bak"), teacher_ini_text);
    EXPECT_EQ(read_file(admin_ini), admin_ini_text) << "the administrator's INI stays as it was";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, id_apply_elevate))) << "it has the rights already";

    /* a restart from here hands the same folder on */
    EXPECT_EQ(folder_to_hand_over(driver_setup()), teacher_folder);
}

// Each argument is refused for its own reason, which must appear twice: when the page opens, and
// again when a write is tried without giving another folder. The write must not fall back on the
// administrator's folder.
TEST_F(restarted_test, a_folder_it_refuses_is_named_and_nothing_is_written)
{
    // Leaves an empty file under this name, so the path exists but is no folder.
    HANDLE file = CreateFileA("C:\\karvi_eine_datei", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    /* a letter that code page 1252 lacks: the driver, reading its folder
       in that code page, could not find a file there either */
    const std::wstring outside = L"C:\\karvi_\u0141\u00f3d\u017a";
    // The folder is really created, so the refusal comes from its letters and not from its
    // absence.
    CreateDirectoryW(outside.c_str(), nullptr);
    struct refusal {
        std::wstring arguments;
        const char* reason;
    };
    // In the last case two letters have no place in code page 1252 and the report shows a question
    // mark for each, while the one between them, U+00F3, is in it and stays: C:\karvi_?ód?.
    const refusal cases[] = {
        {L"/ordner:\"C:\\karvi_lehrer_\u00fc\"x\"", "enthält ein Anführungszeichen"},
        /* a way round to the administrator's folder */
        {L"/ordner:\"C:\\karvi_lehrer_\u00fc\\..\\karvi_test\"", "enthält einen Teil „..“ oder „.“"},
        {L"/ordner:\"karvi_test\"", "„karvi_test“ ist kein vollständiger Ordnerpfad"},
        {L"/ordner:\"C:\\karvi_eine_datei\"", "„C:\\karvi_eine_datei“ ist eine Datei, kein Ordner."},
        {L"/ordner:", "Es wurde kein Ordner angegeben."},
        {L"/ordner:\"\"", "Es wurde kein Ordner angegeben."},
        {folder_argument(teacher_folder) + L" " + folder_argument(L"C:\\karvi_test"), "zwei Ordner angegeben"},
        {L"/ordner:\"C:\\karvi_gibt_es_nicht\"", "Den Ordner „C:\\karvi_gibt_es_nicht“ gibt es nicht."},
        /* a drive mapped only in the teacher's logon */
        {L"/ordner:\"Q:\\Karvi\"", "Das Administrator-Konto sieht den Ordner „Q:\\Karvi“ nicht: das Laufwerk Q: ist "
                                   "nur in der Anmeldung des Windows-Benutzers verbunden"},
        /* a share the administrator's account cannot reach */
        {L"/ordner:\"\\\\karvi-kein-server\\lehrer\\Karvi\"",
         "Das Administrator-Konto erreicht die Freigabe \\\\karvi-kein-server\\lehrer nicht, in der "
         "„\\\\karvi-kein-server\\lehrer\\Karvi“ liegt"},
        {L"/ordner:\"" + outside + L"\"", "Der Ordner „C:\\karvi_?ód?“ enthält Zeichen, die es in der Codepage"},
    };
    for (const auto& c : cases) {
        start_with(c.arguments);
        const std::string shown = control_text(id_apply_report);
        // Position 0 means that the report opens with this sentence; merely containing it is not
        // enough.
        EXPECT_EQ(shown.find("Der beim Neustart mitgegebene Ordner wird nicht genommen: "), 0u) << shown;
        EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        EXPECT_FALSE(field_read_only()) << "the teacher may give the folder instead";
        // The refused path is not put into the field, so the click below tries to write with no
        // folder given.
        EXPECT_EQ(folder_field(), L"");
        SetWindowTextA(GetDlgItem(window, id_apply_port), "COM7");
        click(id_apply_write);
        const std::string report = control_text(id_apply_report);
        EXPECT_EQ(report.find("Nicht geschrieben: "), 0u) << report;
        EXPECT_NE(report.find(c.reason), std::string::npos) << report;
        // Both files are compared, as a wrong write could go to either folder; the two checks
        // after them look for a backup in each.
        EXPECT_EQ(read_file(admin_ini), admin_ini_text);
        EXPECT_EQ(read_file(teacher_ini), teacher_ini_text);
        EXPECT_FALSE(exists("C:\\karvi_test\\comZendro.INI.bak"));
        EXPECT_FALSE(exists(teacher_ini + ".bak"));
    }
    // These two paths are known to this test alone, so TearDown does not remove them. The loop
    // uses only EXPECT checks, which go on after a failure, so the cleanup is still reached.
    DeleteFileA("C:\\karvi_eine_datei");
    RemoveDirectoryW(outside.c_str());
}

// Three tries in a row with the same port: no folder, a refused folder, the teacher's own. Only
// the last may write, and the administrator's INI is checked after each.
TEST_F(restarted_test, started_elevated_by_hand_it_writes_only_into_the_folder_the_teacher_gives)
{
    start_with(L"");
    const std::string shown = control_text(id_apply_report);
    EXPECT_NE(shown.find("Dieses Programm läuft mit Administratorrechten und sieht deshalb die Einstellungen "
                         "(LOGOTreiber) des Administrator-Kontos, nicht Ihre. Geschrieben wird erst, wenn Sie den "
                         "Ordner Ihrer comZendro.INI unter „Ordner“ eintragen"),
              std::string::npos)
        << shown;
    EXPECT_FALSE(field_read_only());
    EXPECT_EQ(folder_field(), L"") << "not the administrator's folder";

    SetWindowTextA(GetDlgItem(window, id_apply_port), "COM7");
    click(id_apply_write);
    EXPECT_EQ(control_text(id_apply_report).find("Nicht geschrieben: Dieses Programm läuft mit Administratorrechten"),
              0u)
        << control_text(id_apply_report);
    EXPECT_EQ(read_file(admin_ini), admin_ini_text);

    /* a folder typed that is refused, then the teacher's own */
    SetWindowTextW(GetDlgItem(window, id_apply_folder), L"C:\\karvi_lehrer_\u00fc\\..\\karvi_test");
    // The ".." would lead from the teacher's folder to C:\karvi_test, the administrator's, so the
    // path is refused for its form although the folder exists.
    click(id_apply_write);
    EXPECT_NE(control_text(id_apply_report).find("Nicht geschrieben: Der Ordner „C:\\karvi_lehrer_\xfc\\..\\karvi_test“ "
                                                 "enthält einen Teil „..“"),
              std::string::npos)
        << control_text(id_apply_report);
    EXPECT_EQ(read_file(admin_ini), admin_ini_text);
    // The trailing backslash must not show up doubled: the report below has to name exactly
    // teacher_ini.
    SetWindowTextW(GetDlgItem(window, id_apply_folder), (teacher_folder + L"\\").c_str());
    click(id_apply_write);
    EXPECT_NE(control_text(id_apply_report).find("Geschrieben: " + teacher_ini), std::string::npos)
        << control_text(id_apply_report);
    EXPECT_NE(read_file(teacher_ini).find("Name=COM7"), std::string::npos) << read_file(teacher_ini);
    EXPECT_EQ(read_file(admin_ini), admin_ini_text);
}

// The counterpart without elevation: LOGOTreiber is then the user's own setting, so its folder is
// shown locked, written to and handed on at a restart.
TEST_F(restarted_test, without_administrator_rights_the_field_shows_the_folder_the_driver_reads)
{
    // Undoes what SetUp set, before start_with opens the page.
    fake::elevated = false;
    start_with(L"");
    EXPECT_EQ(folder_field(), L"C:\\karvi_test");
    EXPECT_TRUE(field_read_only());
    SetWindowTextA(GetDlgItem(window, id_apply_port), "COM7");
    click(id_apply_write);
    // Here admin_ini is simply the file in the folder that LOGOTreiber names, so this time it has
    // to change.
    EXPECT_NE(read_file(admin_ini).find("Name=COM7"), std::string::npos);
    /* what the restart hands over: this user's folder */
    EXPECT_EQ(folder_to_hand_over(read_driver_setup()), L"C:\\karvi_test");
}

}
}
