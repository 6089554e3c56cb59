// The Einstellungen page: a copy in the VirtualStore named, each pitfall
// of LOGOTreiber and comZendro.INI warned of, and where the setup or the
// MSI installed the drivers set beside this user's folder.
#include "check_window_fixture.h"

#include <functional>
#include <string>

#include "program_folder.h"
#include "run_program.h"

namespace check_window_testing {
namespace {

/* The setup run silently, as a school's IT runs it, into another folder
   than this user's LOGOTreiber (the fixture's C:\karvi_test): its entry,
   which a 64-bit Windows keeps under WOW6432Node, is shown and compared;
   the same folder written another way is no difference; once uninstalled,
   nothing is installed. */
TEST_F(check_window_test, the_setups_install_is_shown_and_set_beside_this_users_folder)
{
    const std::string installed = "C:\\Schule\\Karvi Treiber";
    const char* const differ = "Karvi sucht die Treiber für diesen Benutzer nur dort und findet die installierten "
                               "deshalb nicht.";
    const std::string before = settings_text();
    EXPECT_NE(before.find("Installiert für alle Benutzer dieses PCs (laut „Apps“):\r\n  nichts: die Treiber wurden "
                          "weder mit dem Setup noch mit dem MSI-Paket installiert"),
              std::string::npos)
        << before;
    ASSERT_EQ(run_program(program_file(SETUP_NEW), "/S /D=" + installed), 0);

    const std::string t = settings_text();
    EXPECT_NE(t.find("Installiert für alle Benutzer dieses PCs (laut „Apps“):\r\n  " + installed + " (Setup)\r\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Die Treiber sind für diesen PC in " + installed + " installiert, aber „LOGOTreiber“ dieses "
                     "Windows-Benutzers nennt C:\\karvi_test. " + differ),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("den Treiberordner " + installed + " ein, oder installieren Sie die Treiber für diesen Benutzer "
                     "in C:\\karvi_test"),
              std::string::npos)
        << t;

    set_driver_directory("c:\\schule\\karvi treiber\\");
    const std::string same = settings_text();
    EXPECT_NE(same.find("  " + installed + " (Setup)\r\n"), std::string::npos) << same;
    EXPECT_EQ(same.find(differ), std::string::npos) << same;

    ASSERT_EQ(run_program(installed + "\\karvi_treiber_entfernen.exe", "/S _?=" + installed), 0);
    const std::string after = settings_text();
    EXPECT_NE(after.find("  nichts: die Treiber wurden weder mit dem Setup"), std::string::npos) << after;
}

/* msiexec ARGUMENTS, silent, as a school's IT runs it; its exit code */
int msiexec(const std::string& arguments)
{
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    return run_program(std::string(system) + "\\msiexec.exe", arguments + " /qn");
}

/* The same for the MSI, installed by Wine's msiexec into another folder
   than this user's LOGOTreiber: found by its UpgradeCode, its folder
   shown without the backslash Windows Installer ends it with, and the
   difference warned of; the setup is not offered, as it does not install
   over the MSI's install. Removed, nothing is installed. */
TEST_F(check_window_test, the_msis_install_is_shown_and_set_beside_this_users_folder)
{
    const std::string installed = "C:\\Schule\\MSI Treiber";
    const std::string package = "\"" + program_file(MSI_NEW) + "\"";
    ASSERT_EQ(msiexec("/i " + package + " \"TREIBERORDNER=" + installed + "\""), 0);

    const std::string t = settings_text();
    EXPECT_NE(t.find("Installiert für alle Benutzer dieses PCs (laut „Apps“):\r\n  " + installed + " (MSI)\r\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Die Treiber sind für diesen PC in " + installed + " installiert, aber „LOGOTreiber“ dieses "
                     "Windows-Benutzers nennt C:\\karvi_test. Karvi sucht die Treiber für diesen Benutzer nur dort"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("den Treiberordner " + installed + " ein, oder installieren Sie die Treiber für diesen Benutzer "
                     "in C:\\karvi_test (Seite „Installieren“)."),
              std::string::npos)
        << t;

    set_driver_directory((installed + "\\").c_str());
    const std::string same = settings_text();
    EXPECT_NE(same.find("  " + installed + " (MSI)\r\n"), std::string::npos) << same;
    EXPECT_EQ(same.find("installiert, aber"), std::string::npos) << same;

    ASSERT_EQ(msiexec("/x " + package), 0);
    const std::string after = settings_text();
    EXPECT_NE(after.find("  nichts: die Treiber wurden weder mit dem Setup noch mit dem MSI-Paket installiert"),
              std::string::npos)
        << after;
}

TEST_F(check_window_test, virtual_store_copy_is_named)
{
    char local[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableA("LOCALAPPDATA", local, MAX_PATH), 0u);
    const std::string store = std::string(local) + "\\VirtualStore\\karvi_test";
    CreateDirectoryA((std::string(local) + "\\VirtualStore").c_str(), nullptr);
    CreateDirectoryA(store.c_str(), nullptr);
    write_ini(store.c_str(), "[Port]\r\nName=COM2\r\n");
    const std::string t = settings_text();
    remove_ini(store.c_str());
    RemoveDirectoryA(store.c_str());
    EXPECT_NE(t.find("eine Kopie von comZendro.INI im VirtualStore"), std::string::npos) << t;
    EXPECT_NE(t.find("Karvi liest diese Kopie, nicht C:\\karvi_test\\comZendro.INI"), std::string::npos) << t;
}

TEST_F(check_window_test, settings_page_warns_of_each_pitfall)
{
    struct pitfall {
        const char* what;
        std::function<void()> arrange;
        const char* expected;
    };
    const std::string dir = test_driver_directory;
    const pitfall cases[] = {
        {"comment behind Slave", [] { use_port("COM5", "2 ; mit Erweiterung"); },
         "Hinter „Slave“ steht ein Kommentar: „2 ; mit Erweiterung“"},
        {"quotes", [&] { set_driver_directory(("\"" + dir + "\"").c_str()); }, "enthält Anführungszeichen"},
        {"trailing blank", [&] { set_driver_directory((dir + " ").c_str()); }, "endet mit einem Leerzeichen"},
        {"unexpanded variable", [] {
             const char value[] = "%SystemDrive%\\karvi_test";
             set_driver_value(REG_EXPAND_SZ, value, sizeof value);
         }, "Der Treiber setzt für %…% nichts ein"},
        {"key missing", [] { delete_driver_key(); }, "Der Treiber sucht comZendro.INI deshalb im Windows-Ordner"},
        {"value of another type", [] {
             const DWORD number = 5;
             set_driver_value(REG_DWORD, &number, sizeof number);
         }, "Der Treiber meldet: „Ungültiger Datentyp für 'LOGOTreiber'“"},
        {"name the driver cuts", [] { use_port("COM4:"); }, "Der Treiber kürzt „Name=COM4:“ und öffnet COM4"},
        {"name that is no port", [] { use_port("USB1"); }, "„USB1“ ist kein COM-Anschluss"},
        {"INI missing", [] { use_port("COM5"); remove_ini(test_driver_directory); },
         "Die Datei C:\\karvi_test\\comZendro.INI gibt es nicht"},
        {"folder missing", [] { set_driver_directory("C:\\karvi_test_fehlt"); },
         "Den Ordner C:\\karvi_test_fehlt gibt es nicht. Der Treiber findet comZendro.INI deshalb nicht"},
        {"relative folder", [] { set_driver_directory("..\\karvi_test"); },
         "„LOGOTreiber“ nennt den Ordner „..\\karvi_test“ ohne Laufwerk."},
        {"UTF-8 mark before [Port]", [] { write_ini(test_driver_directory, "\xEF\xBB\xBF[Port]\r\nName=COM5\r\n"); },
         "gleich dahinter steht [Port]. Windows übersieht diesen Abschnitt deshalb: der Treiber liest „Name“ nicht und "
         "öffnet COM1."},
        {"UTF-16 BE", [] { write_ini(test_driver_directory, std::string("\xFE\xFF\0[", 4)); },
         "comZendro.INI ist als „UTF-16 BE“ gespeichert"},
    };
    for (const auto& c : cases) {
        use_port("COM5");
        c.arrange();
        const std::string t = settings_text();
        EXPECT_NE(t.find(c.expected), std::string::npos) << c.what << ":\n" << t;
    }
    /* the driver's own port-name rule: COM10 and above are opened whole */
    use_port("COM12");
    const std::string high = settings_text();
    EXPECT_NE(high.find("Der Treiber öffnet COM12, ohne Erweiterungs-Interface."), std::string::npos) << high;
    EXPECT_EQ(high.find("kürzt"), std::string::npos) << high;

    use_port("COM5", "2");
    const std::string t = settings_text();
    EXPECT_NE(t.find("LOGOTreiber: „C:\\karvi_test“ (REG_SZ)"), std::string::npos) << t;
    EXPECT_NE(t.find("Der Treiber öffnet COM5, mit Erweiterungs-Interface."), std::string::npos) << t;
    EXPECT_NE(t.find("keine: so findet der Treiber seine Einstellungen"), std::string::npos) << t;
}

}
}
