// The Installieren page: both drivers copied and the INI kept, a missing
// folder made, the same drivers found there, the driver the Live page
// loaded freed first, and an INI offered for the port a search found.
#include "check_window_fixture.h"

#include <string>

#include "install.h"

namespace check_window_testing {
namespace {

TEST_F(check_window_test, install_copies_both_drivers_and_keeps_the_ini)
{
    for (const char* dll : {"comZendro.dll", "usbZendro40.dll"})
        DeleteFileA((driver_folder + "\\" + dll).c_str());
    write_ini(test_driver_directory, "[Port]\r\nName=COM5 ; vom Hausmeister\r\n");
    select_page(page_install);
    click(id_install_start);
    const std::string t = control_text(id_install_report);
    EXPECT_TRUE(exists(driver_folder + "\\comZendro.dll"));
    EXPECT_TRUE(exists(driver_folder + "\\usbZendro40.dll"));
    EXPECT_NE(t.find("comZendro.INI ist schon da und bleibt, wie sie ist."), std::string::npos) << t;
    EXPECT_EQ(read_file(driver_folder + "\\comZendro.INI"), "[Port]\r\nName=COM5 ; vom Hausmeister\r\n");
}

TEST_F(check_window_test, install_makes_a_missing_folder_and_says_so)
{
    const std::string folder = driver_folder + "\\Karvi\\Treiber";
    set_driver_directory(folder.c_str());
    select_page(page_settings);
    select_page(page_install);
    click(id_install_start);
    const std::string t = control_text(id_install_report);
    EXPECT_NE(t.find("Den Ordner C:\\karvi_test\\Karvi\\Treiber gab es nicht: er ist jetzt angelegt."), std::string::npos)
        << t;
    EXPECT_NE(t.find("Kopiert: C:\\karvi_test\\Karvi\\Treiber\\comZendro.dll"), std::string::npos) << t;
    EXPECT_TRUE(exists(folder + "\\usbZendro40.dll"));
    for (const char* dll : {"comZendro.dll", "usbZendro40.dll"})
        DeleteFileA((folder + "\\" + dll).c_str());
    RemoveDirectoryA(folder.c_str());
    RemoveDirectoryA((driver_folder + "\\Karvi").c_str());

    /* where only an administrator may make it */
    fake::folders_denied = true;
    click(id_install_start);
    const std::string denied = control_text(id_install_report);
    EXPECT_NE(denied.find("Den Ordner C:\\karvi_test\\Karvi\\Treiber gibt es nicht, und er ließ sich nicht anlegen: dafür "
                          "braucht es Administratorrechte."),
              std::string::npos)
        << denied;
    EXPECT_NE(denied.find("Starten Sie das Programm mit Administratorrechten neu"), std::string::npos) << denied;
}

TEST_F(check_window_test, install_over_the_same_drivers_finds_them_there)
{
    /* the drivers in the folder are the package's: run from the driver
       folder itself, or a second time */
    connect_live();   /* the live page has loaded the driver from there */
    select_page(page_install);
    click(id_install_start);
    const std::string t = control_text(id_install_report);
    EXPECT_NE(t.find("Schon da: C:\\karvi_test\\comZendro.dll (dieselbe Datei wie im Paket)"), std::string::npos) << t;
    EXPECT_NE(t.find("Schon da: C:\\karvi_test\\usbZendro40.dll"), std::string::npos) << t;
    EXPECT_EQ(t.find("in Gebrauch"), std::string::npos) << t;

    /* an identical file is not copied at all, so a program holding it
       open is no obstacle; a different one in use is named as such */
    fake::copies_in_use = true;
    const install_result self = install_drivers(driver_folder, driver_folder);
    EXPECT_TRUE(self.copied);
    EXPECT_NE(self.text.find("Schon da: C:\\karvi_test\\comZendro.dll"), std::string::npos) << self.text;
    EXPECT_EQ(self.text.find("in Gebrauch"), std::string::npos) << self.text;
    write_ini(test_driver_directory, "an older driver");
    MoveFileExA((driver_folder + "\\comZendro.INI").c_str(), (driver_folder + "\\comZendro.dll").c_str(),
                MOVEFILE_REPLACE_EXISTING);
    click(id_install_start);
    EXPECT_NE(control_text(id_install_report).find("Nicht kopiert: C:\\karvi_test\\comZendro.dll. Die Datei ist in "
                                                   "Gebrauch: schließen Sie Karvi."),
              std::string::npos)
        << control_text(id_install_report);
}

TEST_F(check_window_test, install_frees_the_driver_the_live_page_loaded)
{
    connect_live();
    ASSERT_NE(GetModuleHandleA("C:\\karvi_test\\comZendro.dll"), nullptr);
    click(id_install_start);   /* the message, as if sent while the live page still holds the driver */
    EXPECT_EQ(GetModuleHandleA("C:\\karvi_test\\comZendro.dll"), nullptr);
    EXPECT_NE(control_text(id_install_report).find("Schon da: C:\\karvi_test\\comZendro.dll"), std::string::npos)
        << control_text(id_install_report);
}

TEST_F(check_window_test, install_offers_an_ini_for_the_port_found)
{
    remove_ini(test_driver_directory);
    set_serial_ports({"COM5"});
    search();
    select_page(page_install);
    click(id_install_start);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(window, id_install_ini)));
    EXPECT_EQ(control_text(id_install_ini), "comZendro.INI für COM5 anlegen");
    click(id_install_ini);
    /* a search shows no extension box: Slave as on the Übernehmen page */
    EXPECT_EQ(read_file(driver_folder + "\\comZendro.INI"), "[Port]\r\nName=COM5\r\n\r\n[Konfiguration]\r\nSlave=1\r\n");
}

}
}
