// The Übernehmen page: comZendro.INI written with its backup, the slave
// setting kept until the teacher changes it, Notepad's other encodings
// rewritten as ANSI, and nothing written where LOGOTreiber names a
// relative or missing folder.
#include "check_window_fixture.h"

#include <string>

namespace check_window_testing {
namespace {

TEST_F(check_window_test, apply_keeps_the_slave_setting_until_the_teacher_changes_it)
{
    set_serial_ports({"COM5"});
    use_port("COM1", "2");
    search();
    select_page(page_apply);
    EXPECT_EQ(control_text(id_apply_port), "COM5");
    EXPECT_TRUE(checked(id_apply_slave)) << "Slave=2 of the INI";
    press(id_apply_slave);   /* the teacher takes the tick away */
    EXPECT_FALSE(checked(id_apply_slave));
    search();
    select_page(page_apply);
    EXPECT_FALSE(checked(id_apply_slave)) << "the teacher's choice outlives another search";
    click(id_apply_write);
    EXPECT_NE(read_file(driver_folder + "\\comZendro.INI").find("Slave=1"), std::string::npos)
        << read_file(driver_folder + "\\comZendro.INI");
}

TEST_F(check_window_test, apply_writes_the_ini_and_keeps_the_old_one_beside_it)
{
    const std::string old = "; Karvi im Raum 12\r\n[Port]\r\nName=COM1\r\n\r\n[Konfiguration]\r\nSlave=2 ; mit Erweiterung\r\n"
                            "[Sonstiges]\r\nA=1\r\n";
    write_ini(test_driver_directory, old);
    select_page(page_apply);
    EXPECT_NE(control_text(id_apply_report).find("C:\\karvi_test\\comZendro.INI"), std::string::npos);
    SetWindowTextA(GetDlgItem(window, id_apply_port), "com5");
    SendMessageA(GetDlgItem(window, id_apply_slave), BM_SETCHECK, BST_CHECKED, 0);
    click(id_apply_write);
    const std::string report = control_text(id_apply_report);
    EXPECT_NE(report.find("Geschrieben: C:\\karvi_test\\comZendro.INI"), std::string::npos) << report;
    EXPECT_NE(report.find("Der Treiber öffnet jetzt COM5, mit Erweiterungs-Interface"), std::string::npos) << report;
    EXPECT_EQ(read_file(driver_folder + "\\comZendro.INI"),
              "; Karvi im Raum 12\r\n[Port]\r\nName=COM5\r\n\r\n[Konfiguration]\r\n; mit Erweiterung\r\nSlave=2\r\n"
              "[Sonstiges]\r\nA=1\r\n");
    EXPECT_EQ(read_file(driver_folder + "\\comZendro.INI.bak"), old);

    /* no port name, no write */
    SetWindowTextA(GetDlgItem(window, id_apply_port), "USB");
    click(id_apply_write);
    EXPECT_NE(control_text(id_apply_report).find("Nicht geschrieben: „USB“ ist kein COM-Anschluss"), std::string::npos);
}

TEST_F(check_window_test, apply_rewrites_notepads_other_encodings_as_ansi)
{
    const std::string ini = driver_folder + "\\comZendro.INI";
    struct encoding {
        const char* what;
        std::string before;
        std::string after;
        const char* note;
    };
    const encoding cases[] = {
        {"UTF-16 LE", utf16_le("; Sch") + std::string("\xFC\0", 2) + utf16_le("ler\r\n[Port]\r\nName=COM1\r\n").substr(2),
         "; Sch\xFCler\r\n[Port]\r\nName=COM5\r\n\r\n[Konfiguration]\r\nSlave=1\r\n",
         "Die Datei war als Unicode (UTF-16) gespeichert; jetzt ist sie ANSI (Codepage 1252)"},
        {"UTF-8 mark before [Port]", "\xEF\xBB\xBF[Port]\r\nName=COM1\r\n",
         "[Port]\r\nName=COM5\r\n\r\n[Konfiguration]\r\nSlave=1\r\n",
         "Die Markierung „UTF-8 mit BOM“ am Anfang der Datei ist weggefallen: mit ihr übersah Windows den Abschnitt "
         "[Port] in der ersten Zeile."},
        {"CR alone ends each line", "[Port]\rName=COM1\r[Konfiguration]\rSlave=1\r",
         "[Port]\r\nName=COM5\r\n[Konfiguration]\r\nSlave=1\r\n", "Geschrieben"},
        {"Name without =", "[Port]\r\nName\r\n", "[Port]\r\nName=COM5\r\n\r\n[Konfiguration]\r\nSlave=1\r\n",
         "Geschrieben"},
    };
    for (const auto& c : cases) {
        DeleteFileA((ini + ".bak").c_str());
        write_ini(test_driver_directory, c.before);
        select_page(page_apply);
        SetWindowTextA(GetDlgItem(window, id_apply_port), "COM5");
        SendMessageA(GetDlgItem(window, id_apply_slave), BM_SETCHECK, BST_UNCHECKED, 0);
        click(id_apply_write);
        const std::string report = control_text(id_apply_report);
        EXPECT_NE(report.find("Geschrieben: C:\\karvi_test\\comZendro.INI"), std::string::npos) << c.what << "\n" << report;
        EXPECT_NE(report.find(c.note), std::string::npos) << c.what << "\n" << report;
        EXPECT_NE(report.find("Der Treiber öffnet jetzt COM5"), std::string::npos) << c.what << "\n" << report;
        EXPECT_EQ(read_file(ini), c.after) << c.what;
        EXPECT_EQ(read_file(ini + ".bak"), c.before) << c.what << ": the original, byte for byte";
    }
}

TEST_F(check_window_test, nothing_is_written_where_the_folder_is_relative_or_missing)
{
    use_port("COM3");
    set_driver_directory("..\\karvi_test");
    select_page(page_apply);
    SetWindowTextA(GetDlgItem(window, id_apply_port), "COM5");
    click(id_apply_write);
    EXPECT_NE(control_text(id_apply_report).find("Nicht geschrieben: „LOGOTreiber“ nennt den Ordner „..\\karvi_test“ "
                                                 "ohne Laufwerk. Welchen Ordner der Treiber damit meint, hängt davon "
                                                 "ab, wo Karvi gestartet wird."),
              std::string::npos)
        << control_text(id_apply_report);
    EXPECT_EQ(read_file(driver_folder + "\\comZendro.INI"), "[Port]\r\nName=COM3\r\n[Konfiguration]\r\nSlave=1\r\n");
    select_page(page_install);
    click(id_install_start);
    EXPECT_NE(control_text(id_install_report).find("Kein Treiberordner: „LOGOTreiber“ nennt den Ordner"),
              std::string::npos)
        << control_text(id_install_report);

    set_driver_directory("C:\\karvi_test_fehlt");
    select_page(page_apply);
    SetWindowTextA(GetDlgItem(window, id_apply_port), "COM5");
    click(id_apply_write);
    EXPECT_NE(control_text(id_apply_report).find("Nicht geschrieben: den Ordner C:\\karvi_test_fehlt gibt es nicht. Die "
                                                 "Seite „Installieren“ legt ihn an"),
              std::string::npos)
        << control_text(id_apply_report);
    EXPECT_FALSE(exists("C:\\karvi_test_fehlt"));
}

}
}
