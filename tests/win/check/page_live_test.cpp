// The Live page against the box simulator: the inputs and analog values
// through the serial driver and through the USB driver with our simulated
// Zendro40.DLL, both from a network folder, a driver that is not
// installed, the motor buttons' frames and each motor's buttons a group of
// their own.
#include "check_window_fixture.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "network_share.h"
#include "program_folder.h"
#include "sim_client.h"

namespace check_window_testing {
namespace {

TEST_F(check_window_test, live_view_shows_the_inputs_and_analog_values)
{
    ASSERT_TRUE(sim_inputs(0x05));
    ASSERT_TRUE(sim_analog(0, 512));
    ASSERT_TRUE(sim_analog(1, 1023));
    connect_live();
    EXPECT_TRUE(checked(id_live_serial));
    EXPECT_NE(control_text(id_live_status).find("Verbunden: C:\\karvi_test\\comZendro.dll\r\nDer Treiber meldet: „Treiber "
                                                "für das serielle Morvane Interface erfolgreich geladen / comZendro.DLL v1.3"),
              std::string::npos)
        << control_text(id_live_status);
    ASSERT_TRUE(next_rounds());
    EXPECT_TRUE(checked(id_live_lamp + 0));
    EXPECT_FALSE(checked(id_live_lamp + 1));
    EXPECT_TRUE(checked(id_live_lamp + 2));
    EXPECT_FALSE(checked(id_live_lamp + 3));
    EXPECT_EQ(control_text(id_live_analog_value + 0), "128");
    EXPECT_EQ(control_text(id_live_analog_value + 1), "255");
    EXPECT_EQ(SendMessageA(GetDlgItem(window, id_live_analog_bar + 1), PBM_GETPOS, 0, 0), 255);

    /* a change on the box shows within two rounds */
    ASSERT_TRUE(sim_inputs(0x82));
    ASSERT_TRUE(next_rounds());
    EXPECT_FALSE(checked(id_live_lamp + 0));
    EXPECT_TRUE(checked(id_live_lamp + 1));
    EXPECT_TRUE(checked(id_live_lamp + 7));
    /* inputs 9-16 belong to an extension box that Slave=1 does not ask */
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, id_live_lamp + 8)));
}

TEST_F(check_window_test, live_view_through_the_usb_driver)
{
    /* our simulated Zendro40.DLL lies beside this program, where the
       program no longer looks for a driver's import: the load fails */
    select_page(page_live);
    click(id_live_usb);
    click(id_live_connect);
    EXPECT_NE(control_text(id_live_status).find("Die Interface-Prüfung konnte C:\\karvi_test\\usbZendro40.dll nicht "
                                                "laden (Windows-Fehler 126): eine DLL, die der Treiber braucht, fehlt"),
              std::string::npos)
        << control_text(id_live_status);
    EXPECT_EQ(control_text(id_live_status).find("Der Treiber meldet"), std::string::npos) << control_text(id_live_status);
    /* beside the driver it is found; it reads its inputs from the state
       file named here, in this prefix's own temporary folder (the
       program's folder is shared by the runs in both kinds of Windows) */
    const std::string beside_driver = driver_folder + "\\Zendro40.DLL";
    ASSERT_TRUE(CopyFileA(program_file("Zendro40.DLL").c_str(), beside_driver.c_str(), FALSE));
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    const std::string state = std::string(temp) + "zendro40_sim.ini";
    SetEnvironmentVariableA("ZENDRO40_SIM_STATE", state.c_str());
    WritePrivateProfileStringA("inputs", "2", "1", state.c_str());
    WritePrivateProfileStringA("analog", "1", "1020", state.c_str());
    click(id_live_connect);
    EXPECT_NE(control_text(id_live_status).find("Verbunden: C:\\karvi_test\\usbZendro40.dll"), std::string::npos)
        << control_text(id_live_status);
    ASSERT_TRUE(next_rounds());
    EXPECT_FALSE(checked(id_live_lamp + 0));
    EXPECT_TRUE(checked(id_live_lamp + 1));
    EXPECT_EQ(control_text(id_live_analog_value + 1), "1020");
    EXPECT_EQ(SendMessageA(GetDlgItem(window, id_live_analog_bar + 1), PBM_GETRANGE, FALSE, 0), 1023);
    click(id_live_motor + 3 * (6 - 1) + 2);   /* M6 rechts */
    char outputs[16];
    GetPrivateProfileStringA("outputs", "6", "", outputs, sizeof outputs, state.c_str());
    EXPECT_STREQ(outputs, "2");
    select_page(page_settings);
    GetPrivateProfileStringA("outputs", "6", "", outputs, sizeof outputs, state.c_str());
    EXPECT_STREQ(outputs, "0");
    DeleteFileA(state.c_str());
    DeleteFileA(beside_driver.c_str());
    SetEnvironmentVariableA("ZENDRO40_SIM_STATE", nullptr);
}

/* the path of the Zendro40.DLL loaded now, empty when none is */
std::string loaded_vendor_library()
{
    char path[MAX_PATH] = "";
    HMODULE m = GetModuleHandleA("Zendro40.DLL");
    return m && GetModuleFileNameA(m, path, sizeof path) ? path : "";
}

TEST_F(check_window_test, live_view_loads_the_drivers_from_a_network_folder)
{
    const std::string share = make_network_folder("Karvi\\Treiber");
    ASSERT_FALSE(share.empty());
    for (const char* dll : {"comZendro.dll", "usbZendro40.dll"})
        ASSERT_TRUE(CopyFileA(program_file(dll).c_str(), (share + "\\" + dll).c_str(), FALSE)) << dll;
    write_ini(share.c_str(), "[Port]\r\nName=COM5\r\n[Konfiguration]\r\nSlave=1\r\n");
    set_driver_directory(share.c_str());

    connect_live();
    EXPECT_NE(control_text(id_live_status).find("Verbunden: " + share + "\\comZendro.dll"), std::string::npos)
        << control_text(id_live_status);
    click(id_live_connect);   /* Trennen */

    /* a Zendro40.DLL lies beside this program (the build puts it there)
       and one in the current folder: neither is taken for the driver in the
       network folder, so without one of its own it does not load */
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof current, current);
    const std::string planted_folder = driver_folder + "\\planted";
    CreateDirectoryA(planted_folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(program_file("Zendro40.DLL").c_str(), (planted_folder + "\\Zendro40.DLL").c_str(), FALSE));
    ASSERT_TRUE(SetCurrentDirectoryA(planted_folder.c_str()));
    click(id_live_usb);
    click(id_live_connect);
    EXPECT_NE(control_text(id_live_status).find("Die Interface-Prüfung konnte " + share + "\\usbZendro40.dll nicht laden"),
              std::string::npos)
        << control_text(id_live_status);
    EXPECT_EQ(loaded_vendor_library(), "");

    /* with one beside it, the driver takes that one */
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    const std::string state = std::string(temp) + "zendro40_sim.ini";
    SetEnvironmentVariableA("ZENDRO40_SIM_STATE", state.c_str());
    WritePrivateProfileStringA("inputs", "3", "1", state.c_str());
    ASSERT_TRUE(CopyFileA(program_file("Zendro40.DLL").c_str(), (share + "\\Zendro40.DLL").c_str(), FALSE));
    click(id_live_connect);
    EXPECT_NE(control_text(id_live_status).find("Verbunden: " + share + "\\usbZendro40.dll"), std::string::npos)
        << control_text(id_live_status);
    const std::string vendor = loaded_vendor_library();
    EXPECT_NE(vendor.find("server\\share\\Karvi\\Treiber\\Zendro40.DLL"), std::string::npos) << vendor;
    ASSERT_TRUE(next_rounds());
    EXPECT_TRUE(checked(id_live_lamp + 2));
    click(id_live_connect);   /* Trennen */
    SetCurrentDirectoryA(current);
    DeleteFileA((planted_folder + "\\Zendro40.DLL").c_str());
    RemoveDirectoryA(planted_folder.c_str());
    DeleteFileA(state.c_str());
    SetEnvironmentVariableA("ZENDRO40_SIM_STATE", nullptr);
}

TEST_F(check_window_test, live_view_names_a_driver_that_is_not_installed)
{
    DeleteFileA((driver_folder + "\\comZendro.dll").c_str());
    select_page(page_live);
    click(id_live_connect);
    EXPECT_EQ(control_text(id_live_status),
              "C:\\karvi_test\\comZendro.dll fehlt. Kopieren Sie die Treiber in den Treiberordner (Seite „Installieren“).");
    EXPECT_EQ(control_text(id_live_connect), "Verbinden");
}

TEST_F(check_window_test, motor_buttons_send_their_frames)
{
    connect_live();
    ASSERT_TRUE(sim_clear());
    click(id_live_motor + 3 * (2 - 1) + 2);   /* M2 rechts: bit 3 */
    std::vector<std::string> frames;
    ASSERT_TRUE(sim_frames(frames));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), "C108");
    EXPECT_TRUE(checked(id_live_motor + 3 * (2 - 1) + 2));
    EXPECT_FALSE(checked(id_live_motor + 3 * (2 - 1) + 1));

    ASSERT_TRUE(sim_clear());
    click(id_live_motor + 0);                 /* M1 links: bit 0 */
    ASSERT_TRUE(sim_frames(frames));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), "C109");

    ASSERT_TRUE(sim_clear());
    click(id_live_motor + 3 * (2 - 1) + 1);   /* M2 aus */
    ASSERT_TRUE(sim_frames(frames));
    EXPECT_EQ(frames.front(), "C101");
    EXPECT_EQ(sim_outputs(), 0x01);
}

TEST_F(check_window_test, each_motors_buttons_are_a_group_of_their_own)
{
    use_port("COM5", "2");   /* M5-M8 need the extension box's setting */
    connect_live();
    press(id_live_motor + 3 * (4 - 1) + 0);   /* M4 links */
    press(id_live_motor + 3 * (5 - 1) + 2);   /* M5 rechts */
    press(id_live_motor + 3 * (1 - 1) + 2);   /* M1 rechts */
    for (int m = 1; m <= 8; ++m) {
        const int chosen = m == 4 ? 0 : m == 5 || m == 1 ? 2 : 1;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(checked(id_live_motor + 3 * (m - 1) + i), i == chosen) << "M" << m << " button " << i;
    }
    EXPECT_TRUE(checked(id_live_serial)) << "the driver choice is a group of its own too";
    click(id_live_all_off);
}

}
}
