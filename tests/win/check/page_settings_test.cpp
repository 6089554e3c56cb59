// The Einstellungen page: a copy in the VirtualStore named, and each
// pitfall of LOGOTreiber and comZendro.INI warned of.
#include "check_window_fixture.h"

#include <functional>
#include <string>

namespace check_window_testing {
namespace {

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
