/*
 * What the setup and the MSI accept from a school's deployment before they
 * change anything: the port and slave rules they share, the full-path rule
 * for the MSI's folder, and the order and words of the MSI's refusals.
 */
#include <gtest/gtest.h>

#include <string>

#include "install_refusal.h"
#include "setting_rules.h"

namespace {

struct setting_case {
    const char* port;
    const char* slave;
    setting_fault fault;
    const char* port_after;   // as it goes into the INI
};

TEST(setting_rules, port_and_slave)
{
    const setting_case cases[] = {
        {"", "", settings_fine, ""},
        {"COM4", "2", settings_fine, "COM4"},
        {"com12", "", settings_fine, "COM12"},
        {"COM999", "1", settings_fine, "COM999"},
        {"LPT1", "", port_unusable, "LPT1"},
        {"COM0", "", port_unusable, "COM0"},
        {"COM04", "", port_unusable, "COM04"},     // the driver would open COM0
        {"COM4;x", "", port_unusable, "COM4;X"},   // a comment the driver reads past
        {"COM1000", "", port_unusable, "COM1000"},
        {"COM", "", port_unusable, "COM"},
        {"", "3", slave_unusable, ""},
        {"", "2x", slave_unusable, ""},
        {"", " 2", slave_unusable, ""},
    };
    for (const setting_case& c : cases) {
        std::string port = c.port;
        EXPECT_EQ(check_settings(port, c.slave), c.fault) << c.port << " / " << c.slave;
        EXPECT_EQ(port, c.port_after);
    }
}

TEST(setting_rules, full_folder_paths)
{
    for (const char* full : {"C:\\", "c:\\Schule\\Karvi Treiber", "\\\\server\\share", "\\\\server\\share\\Treiber"})
        EXPECT_TRUE(is_full_folder_path(full)) << full;
    for (const char* relative : {"", "Treiber", "Schule\\Treiber", "C:Treiber", "\\Treiber", "1:\\Treiber",
                                 "\\\\server", "\\\\server\\", "\\\\\\share", "\\\\server\\\\x"})
        EXPECT_FALSE(is_full_folder_path(relative)) << relative;
}

install_request fine()
{
    install_request r;
    r.folder = "C:\\Schule\\Karvi Treiber";
    r.port = "COM4";
    r.slave = "2";
    return r;
}

TEST(install_refusal, fine_is_no_refusal)
{
    EXPECT_EQ(install_refusal(fine()), "");
    install_request r = fine();
    r.port = r.slave = "";
    EXPECT_EQ(install_refusal(r), "");
}

// each fault alone, and the first that a school's IT has to fix when
// there are several
TEST(install_refusal, each_fault_and_which_comes_first)
{
    struct refusal_case {
        void (*make)(install_request&);
        const char* words;
    };
    const refusal_case cases[] = {
        {[](install_request& r) { r.setup_installed = true, r.setup_folder = "C:\\Alt", r.folder = ""; },
         "schon mit dem Setup-Programm installiert (in C:\\Alt,"},
        {[](install_request& r) { r.newer_installed = true, r.folder = ""; }, "Eine neuere Version"},
        {[](install_request& r) { r.folder = "", r.port = "LPT1"; }, "Kein Treiberordner"},
        {[](install_request& r) { r.folder = "Treiber", r.drive_present = false; }, "TREIBERORDNER=Treiber ist kein vollst"},
        {[](install_request& r) { r.drive_present = false, r.slave = "3"; }, "dieses Laufwerk oder diese Freigabe gibt es"},
        {[](install_request& r) { r.port = "COM04", r.slave = "3"; }, "PORT=COM04 ist kein COM-Anschluss"},
        {[](install_request& r) { r.slave = "3"; }, "SLAVE=3: es gibt nur SLAVE=1"},
    };
    for (const refusal_case& c : cases) {
        install_request r = fine();
        c.make(r);
        const std::string text = install_refusal(r);
        EXPECT_NE(text.find(c.words), std::string::npos) << text;
        EXPECT_NE(text.find("Es wurde nichts installiert oder ge"), std::string::npos) << text;
    }
}

}
