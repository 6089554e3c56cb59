// The Übernehmen page: comZendro.INI written with its backup, the slave
// setting kept until the teacher changes it, Notepad's other encodings
// rewritten as ANSI, nothing written where LOGOTreiber names a relative
// or missing folder, and a port no list of the PC knows written only after
// a question.
#include "check_window_fixture.h"

#include <cstring>
#include <string>

namespace check_window_testing {
namespace {

// The tick starts from the INI's Slave=2 and is then taken away by hand. A second search must not
// set it again from the INI, where 2 still stands because nothing has been written yet.
TEST_F(check_window_test, apply_keeps_the_slave_setting_until_the_teacher_changes_it)
{
    set_serial_ports({"COM5"});
    use_port("COM1", "2");
    search();
    select_page(page_apply);
    // The field takes COM5, the port of this PC, and not the COM1 that the INI names.
    EXPECT_EQ(control_text(id_apply_port), "COM5");
    EXPECT_TRUE(checked(id_apply_slave)) << "Slave=2 of the INI";
    press(id_apply_slave);   /* the teacher takes the tick away */
    EXPECT_FALSE(checked(id_apply_slave));
    search();
    select_page(page_apply);
    EXPECT_FALSE(checked(id_apply_slave)) << "the teacher's choice outlives another search";
    click(id_apply_write);
    // An absent tick is written as Slave=1, a set one as Slave=2.
    EXPECT_NE(read_file(driver_folder + "\\comZendro.INI").find("Slave=1"), std::string::npos)
        << read_file(driver_folder + "\\comZendro.INI");
}

// Changes the port in a file full of things the page does not own, such as comments, a blank line
// and a foreign section, and expects all of them back.
TEST_F(check_window_test, apply_writes_the_ini_and_keeps_the_old_one_beside_it)
{
    const std::string old = "; Karvi im Raum 12\r\n[Port]\r\nName=COM1\r\n\r\n[Konfiguration]\r\nSlave=2 ; mit Erweiterung\r\n"
                            "[Sonstiges]\r\nA=1\r\n";
    write_ini(test_driver_directory, old);
    select_page(page_apply);
    EXPECT_NE(control_text(id_apply_report).find("C:\\karvi_test\\comZendro.INI"), std::string::npos);
    // Typed in small letters on purpose: the file and the report must have COM5.
    SetWindowTextA(GetDlgItem(window, id_apply_port), "com5");
    // BM_SETCHECK sets the state directly, whatever it was before, and sends no click to the
    // window.
    SendMessageA(GetDlgItem(window, id_apply_slave), BM_SETCHECK, BST_CHECKED, 0);
    click(id_apply_write);
    const std::string report = control_text(id_apply_report);
    EXPECT_NE(report.find("Geschrieben: C:\\karvi_test\\comZendro.INI"), std::string::npos) << report;
    EXPECT_NE(report.find("Der Treiber öffnet jetzt COM5, mit Erweiterungs-Interface"), std::string::npos) << report;
    // The remark behind the slave value moves to a line of its own above it: "Slave=2 ; mit
    // Erweiterung" becomes "; mit Erweiterung" and then "Slave=2". Apart from the port, the rest
    // is unchanged.
    EXPECT_EQ(read_file(driver_folder + "\\comZendro.INI"),
              "; Karvi im Raum 12\r\n[Port]\r\nName=COM5\r\n\r\n[Konfiguration]\r\n; mit Erweiterung\r\nSlave=2\r\n"
              "[Sonstiges]\r\nA=1\r\n");
    EXPECT_EQ(read_file(driver_folder + "\\comZendro.INI.bak"), old);

    /* no port name, no write */
    SetWindowTextA(GetDlgItem(window, id_apply_port), "USB");
    click(id_apply_write);
    EXPECT_NE(control_text(id_apply_report).find("Nicht geschrieben: „USB“ ist kein COM-Anschluss"), std::string::npos);
}

// Every case starts from a file in another form and must end as plain ANSI with CR LF line ends,
// while the backup keeps the original bytes.
TEST_F(check_window_test, apply_rewrites_notepads_other_encodings_as_ansi)
{
    const std::string ini = driver_folder + "\\comZendro.INI";
    struct encoding {
        const char* what;
        std::string before;
        std::string after;
        // Text the report must contain. Where the case has no remark of its own, it is just
        // "Geschrieben".
        const char* note;
    };
    // The letter U+00FC is the two bytes FC 00 before and the single byte FC after; its length is
    // given because of the zero byte. Files without a [Konfiguration] section get one at the end,
    // after a blank line; the CR case already has the section, so nothing is added there.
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
        // An existing backup is kept as it is, so one left from the case before would fail the
        // byte comparison at the end.
        DeleteFileA((ini + ".bak").c_str());
        write_ini(test_driver_directory, c.before);
        select_page(page_apply);
        SetWindowTextA(GetDlgItem(window, id_apply_port), "COM5");
        // Sets the tick the same way in every case, as each expected text ends with Slave=1.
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

// Two settings of LOGOTreiber under which no write may happen: a path without a drive, whose
// meaning depends on the working directory, and a full path to a folder that does not exist.
TEST_F(check_window_test, nothing_is_written_where_the_folder_is_relative_or_missing)
{
    // Written while LOGOTreiber still names the fixture's folder, so there is a real file that a
    // wrongly resolved path could hit.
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
    // The install page must refuse the same setting, since it would otherwise copy drivers to a
    // place that depends on the start folder.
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
    // The apply page may only point to the install page and must not create the folder itself.
    EXPECT_FALSE(exists("C:\\karvi_test_fehlt"));
}

/* HKLM\Software\Wine\Ports: one value set or taken away for a test,
   put back as it was */
struct wine_ports_value {
    std::string name;
    // Keeps a value that did not exist apart from one that was empty: the first is deleted again
    // at the end, the second written back.
    bool had = false;
    std::string before;
    // Remembers the present value, then sets the new one, or deletes the value when the pointer is
    // null.
    wine_ports_value(const std::string& n, const char* value) : name(n)
    {
        HKEY key;
        // Opens the key or creates it if it is absent, so the test does not depend on the key
        // being there.
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wine\\Ports", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        char data[MAX_PATH] = "";
        // One byte less than the buffer, which was filled with zeros: the text stays terminated
        // even if the stored data has no zero at its end.
        DWORD size = sizeof data - 1;
        had = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) == 0;
        before = data;
        if (value)
            RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>(strlen(value) + 1));
        else
            RegDeleteValueA(key, name.c_str());
        RegCloseKey(key);
    }
    // Runs when the object goes out of scope, so the registry is put back even if an ASSERT leaves
    // the test early.
    ~wine_ports_value()
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wine\\Ports", 0, KEY_ALL_ACCESS, &key) != 0)
            return;
        if (had)
            RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(before.c_str()),
                           static_cast<DWORD>(before.size() + 1));
        else
            RegDeleteValueA(key, name.c_str());
        RegCloseKey(key);
    }
};

// First a port that no source knows, answered with No and then with Yes; after that four ports,
// each known from a different source, which must go through without a question.
TEST_F(check_window_test, a_port_no_list_knows_is_written_only_when_the_teacher_says_so)
{
    /* this PC: COM1 and COM5 in SERIALCOMM, COM3 among the DOS device
       names only, COM5-COM8 in Wine's Ports key and as dosdevices links */
    set_serial_ports({"COM1", "COM5"});
    // A list of names that each end in a zero byte, 5 + 5 = 10 bytes, so the length has to be
    // given. LPT1 is there to be left out: the question below lists COM ports only.
    fake_device_names = std::string("COM3\0LPT1\0", 10);
    const std::string ini = driver_folder + "\\comZendro.INI";
    const std::string before = read_file(ini);
    select_page(page_apply);

    /* COM9 no list knows: the question, and No writes nothing */
    boxes.answer = IDNO;
    SetWindowTextA(GetDlgItem(window, id_apply_port), "COM9");
    click(id_apply_write);
    // Must stop the test on failure, as the checks that follow index the first message.
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].caption, "Interface-Prüfung");
    // The known ports are merged from all sources and sorted, and COM5 appears once although more
    // than one source has it.
    EXPECT_EQ(boxes.messages[0].text,
              "COM9 kennt dieser PC nicht: Windows führt keinen Anschluss dieses Namens (bekannt: COM1, COM3, COM5, "
              "COM6, COM7, COM8).\r\n\r\nHängt das Interface an einem USB-Seriell-Adapter, der gerade nicht steckt, "
              "können Sie COM9 trotzdem eintragen: der Treiber findet das Interface, sobald der Adapter wieder steckt. "
              "Sonst prüfen Sie die Nummer im Gerätemanager oder auf der Seite „Suchen“.\r\n\r\nCOM9 trotzdem in "
              "comZendro.INI schreiben?");
    EXPECT_TRUE(boxes.messages[0].has_owner);
    EXPECT_TRUE(boxes.messages[0].has_icon);
    EXPECT_EQ(read_file(ini), before);
    EXPECT_EQ(control_text(id_apply_report),
              "Nicht geschrieben: COM9 kennt dieser PC nicht. Stecken Sie den Adapter ein und suchen Sie das Interface "
              "auf der Seite „Suchen“, oder schreiben Sie COM9 trotzdem.\r\n");

    /* Yes writes it */
    boxes.answer = IDYES;
    click(id_apply_write);
    // The No before is not remembered: the second click asks again.
    EXPECT_EQ(boxes.messages.size(), 2u);
    EXPECT_NE(read_file(ini).find("Name=COM9"), std::string::npos) << read_file(ini);
    EXPECT_NE(control_text(id_apply_report).find("Der Treiber öffnet jetzt COM9"), std::string::npos)
        << control_text(id_apply_report);

    /* a port one of the lists knows is written without a question */
    wine_ports_value only_in_ports_key("COM12", "/dev/null");
    // Takes COM7 out of the Ports key, so that only its dosdevices link is left to make it known.
    // COM12 is the reverse, present in the key alone.
    wine_ports_value only_as_link("COM7", nullptr);
    // One port for each source: COM1 from SERIALCOMM, COM3 from the device names, COM12 from the
    // Ports key, COM7 from the link.
    for (const char* known : {"COM1", "COM3", "COM12", "COM7"}) {
        // The answer is still Yes, so a question would not keep the port from being written; only
        // an entry in this list would give it away.
        boxes.messages.clear();
        SetWindowTextA(GetDlgItem(window, id_apply_port), known);
        click(id_apply_write);
        // The text after << is evaluated only when the check fails, and then there is a first
        // message to show.
        EXPECT_TRUE(boxes.messages.empty()) << known << ": " << boxes.messages[0].text;
        // The line end belongs to the search, or "Name=COM1" would also be found in "Name=COM12".
        EXPECT_NE(read_file(ini).find(std::string("Name=") + known + "\r\n"), std::string::npos)
            << known << ": " << read_file(ini);
    }
}

}
}
