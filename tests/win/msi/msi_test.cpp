/*
 * The MSI as a school's IT deploys it: Wine's msiexec, silent (/qn) with
 * a verbose log, in a prefix of its own for each case, with the box
 * simulator on COM5. Checked on disk and in the registry: comZendro.INI
 * new, kept byte for byte or rewritten; the refusals before anything
 * changes (exit code 1603, the folder as it was); a failure after the INI
 * was written, forced by a test build with a failing action after it, and
 * the INI back byte for byte; an upgrade over an older build and a refused
 * downgrade; the removal, which leaves the school's settings and a
 * Zendro40.DLL; the MSI and the setup program refusing each other.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "run_program.h"

#include "host_call.h"
#include "host_setup.h"
#include "message_catcher.h"
#include "port_watch.h"
#include "program_folder.h"
#include "sim_client.h"
#include "whole_file.h"

namespace {

const std::string folder = "C:\\Schule\\Karvi Treiber";
const std::string ini = folder + "\\comZendro.INI";
const char setup_log[] = "C:\\ProgramData\\Karvi-Treiber\\setup.log";
const char msi_log[] = "C:\\msi.log";
const char uninstall_key[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::vector<std::string> program_files = {
    "comZendro.dll", "usbZendro40.dll", "interface_pruefung.exe", "host_console.exe", "LIESMICH.txt",
    "README.txt", "LICENSE.txt", "pruefen_seriell.txt", "pruefen_usb.txt", "karvi_setup_hilfe.exe"};
const char school_ini[] = "; Raum 12\n[Port]\nName=COM3\n\n[Konfiguration]\nSlave=1\nFarbe=blau\n";

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void make_folders(const std::string& path)
{
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
}


/* msiexec ACTION PACKAGE, silent (or with the reduced user interface,
   which runs the client's UI sequence), with a fresh verbose log and the
   arguments */
int msiexec(const char* action, const std::string& package, const std::string& arguments = "",
            const char* ui = "/qn")
{
    DeleteFileA(msi_log);
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    return run_program(std::string(system) + "\\msiexec.exe", std::string(action) + " \"" + program_file(package.c_str()) +
                                                          "\" " + ui + " /l*v " + msi_log + " " + arguments);
}

const std::string with_folder = "\"TREIBERORDNER=" + folder + "\"";

int install(const std::string& properties = "", const char* package = MSI_NEW)
{
    return msiexec("/i", package, with_folder + " " + properties);
}

std::string logs()
{
    return "msiexec's log:\n" + read_whole_file(msi_log) + "\nthe setup's log:\n" + read_whole_file(setup_log);
}

bool in_64_bit_windows()
{
    BOOL wow = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow);
    return wow;
}

/* DisplayVersion of each entry under Uninstall named Karvi-Treiber...,
   in the view a 32-bit installer writes */
std::vector<std::string> entries()
{
    std::vector<std::string> found;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstall_key, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return found;
    char sub[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof sub;
        if (RegEnumKeyExA(key, i, sub, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        char name[256] = {}, version[64] = {};
        DWORD name_size = sizeof name - 1, version_size = sizeof version - 1;
        if (RegGetValueA(key, sub, "DisplayName", RRF_RT_REG_SZ, nullptr, name, &name_size) == ERROR_SUCCESS &&
            std::string(name).rfind("Karvi-Treiber", 0) == 0) {
            RegGetValueA(key, sub, "DisplayVersion", RRF_RT_REG_SZ, nullptr, version, &version_size);
            found.push_back(version);
        }
    }
    RegCloseKey(key);
    return found;
}

/* the MSI's entry: InstallLocation of the one entry that Windows Installer wrote */
std::string msi_install_location()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstall_key, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return "";
    std::string location;
    char sub[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof sub;
        if (RegEnumKeyExA(key, i, sub, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        DWORD msi = 0, msi_size = sizeof msi;
        char data[MAX_PATH] = {};
        DWORD data_size = sizeof data - 1;
        if (RegGetValueA(key, sub, "WindowsInstaller", RRF_RT_REG_DWORD, nullptr, &msi, &msi_size) == ERROR_SUCCESS &&
            msi == 1 &&
            RegGetValueA(key, sub, "InstallLocation", RRF_RT_REG_SZ, nullptr, data, &data_size) == ERROR_SUCCESS)
            location = data;
    }
    RegCloseKey(key);
    return location;
}

/* Windows puts a per-machine package's shortcuts into the common Start
   menu (ALLUSERS=1); Wine 8 into the user's. Either is taken here. */
bool shortcut_there(const std::string& name)
{
    char profile[MAX_PATH] = {};
    GetEnvironmentVariableA("APPDATA", profile, MAX_PATH);
    const std::string tail = "\\Microsoft\\Windows\\Start Menu\\Programs\\Karvi-Treiber\\" + name + ".lnk";
    return exists("C:\\ProgramData" + tail) || exists(std::string(profile) + tail);
}

std::string sample_ini()
{
    return read_whole_file(program_file("comZendro.INI.muster"));
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

void expect_installed()
{
    for (const std::string& name : program_files)
        EXPECT_TRUE(exists(folder + "\\" + name)) << name;
    EXPECT_FALSE(exists(ini + ".vorher")) << "the copies kept aside are dropped at the end";
    EXPECT_EQ(entries(), std::vector<std::string>{"1.0.0"});
    EXPECT_EQ(msi_install_location(), folder + "\\");
    EXPECT_TRUE(shortcut_there("Interface-Pr\xFC" "fung"));
    EXPECT_TRUE(shortcut_there("Liesmich"));
}

class msi_test : public testing::Test {
protected:
    void SetUp() override
    {
        make_folders(folder);
        set_driver_directory(folder.c_str());
    }
};

// --------------------------------------------------------------- comZendro.INI
struct ini_case {
    const char* name;
    const char* old_ini;     // nullptr: there is none
    const char* properties;
    bool sample;             // expected: the sample, with COM5 and Slave=2 when PORT names COM5
    const char* expected;    // else: these bytes
    bool backup;             // comZendro.INI.bak holds the old file
};

const ini_case ini_cases[] = {
    {"none_and_no_property", nullptr, "", true, nullptr, false},
    {"none_and_both_properties", nullptr, "PORT=COM5 SLAVE=2", true, nullptr, false},
    {"one_and_no_property", school_ini, "", false, school_ini, false},
    {"one_and_a_slave", school_ini, "SLAVE=2",
     false, "; Raum 12\r\n[Port]\r\nName=COM3\r\n\r\n[Konfiguration]\r\nSlave=2\r\nFarbe=blau\r\n", true},
    {"one_and_a_port_in_lower_case", school_ini, "PORT=com12",
     false, "; Raum 12\r\n[Port]\r\nName=COM12\r\n\r\n[Konfiguration]\r\nSlave=1\r\nFarbe=blau\r\n", true},
};

class msi_ini_test : public msi_test, public testing::WithParamInterface<ini_case> {};

TEST_P(msi_ini_test, install_writes_or_keeps_the_ini)
{
    const ini_case& c = GetParam();
    if (c.old_ini)
        write_whole_file(ini, c.old_ini);
    ASSERT_EQ(install(c.properties), 0) << logs();
    expect_installed();
    std::string want = c.sample ? sample_ini() : c.expected;
    if (c.sample && std::string(c.properties).find("COM5") != std::string::npos)
        want = replaced(replaced(want, "Name=COM1\r\n", "Name=COM5\r\n"), "Slave=1\r\n", "Slave=2\r\n");
    EXPECT_EQ(read_whole_file(ini), want);
    if (c.backup)
        EXPECT_EQ(read_whole_file(ini + ".bak"), c.old_ini);
    else
        EXPECT_FALSE(exists(ini + ".bak"));
}

INSTANTIATE_TEST_SUITE_P(cases, msi_ini_test, testing::ValuesIn(ini_cases),
                         [](const testing::TestParamInfo<ini_case>& info) { return std::string(info.param.name); });

TEST_F(msi_test, installed_driver_finds_the_simulated_box)
{
    ASSERT_EQ(install("PORT=COM5 SLAVE=1"), 0) << logs();
    ASSERT_TRUE(sim_open("COM6"));
    ASSERT_TRUE(sim_reset());
    ASSERT_TRUE(sim_inputs(0x0002));
    port_watch_reset();
    message_catcher boxes;
    driver_library drv;
    ASSERT_TRUE(drv.load((folder + "\\comZendro.dll").c_str()));
    ASSERT_TRUE(watch_ports(drv.module));
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_NE(boxes.messages[0].text.find("erfolgreich geladen"), std::string::npos) << boxes.messages[0].text;
    EXPECT_EQ(drv.schalter(2), 1);
    EXPECT_EQ(drv.schalter(1), 0);
    EXPECT_GT(sim_count(), 0);
    drv.unload();
    sim_close();
}

TEST_F(msi_test, without_the_check_feature_only_the_drivers_come)
{
    ASSERT_EQ(install("ADDLOCAL=Treiber"), 0) << logs();
    EXPECT_TRUE(exists(folder + "\\comZendro.dll"));
    EXPECT_TRUE(exists(folder + "\\karvi_setup_hilfe.exe"));
    EXPECT_FALSE(exists(folder + "\\interface_pruefung.exe"));
    EXPECT_FALSE(exists(folder + "\\host_console.exe"));
    EXPECT_TRUE(shortcut_there("Liesmich"));
    EXPECT_FALSE(shortcut_there("Interface-Pr\xFC" "fung"));
}

// --------------------------------------------------------------- the folder
// With a user interface the client reads the signed-in user's LOGOTreiber
// before it hands over to the elevated server; silent, the folder must be
// given: a start-up script runs as the system account, whose LOGOTreiber
// is none of a teacher's.
TEST_F(msi_test, with_a_user_interface_the_users_folder_is_taken)
{
    const std::string own = "C:\\Schule\\Vom Benutzer";
    make_folders(own);
    set_driver_directory((own + "\\").c_str());
    ASSERT_EQ(msiexec("/i", MSI_NEW, "PORT=COM5", "/qr"), 0) << logs();
    EXPECT_TRUE(exists(own + "\\comZendro.dll"));
    EXPECT_NE(read_whole_file(own + "\\comZendro.INI").find("Name=COM5\r\n"), std::string::npos);
    EXPECT_EQ(msi_install_location(), own + "\\");
    EXPECT_NE(read_whole_file(msi_log).find("LOGOTreiber des angemeldeten Benutzers: " + own),
              std::string::npos) << logs();
}

TEST_F(msi_test, silent_the_users_folder_is_not_taken)
{
    EXPECT_EQ(msiexec("/i", MSI_NEW, "PORT=COM5"), 1603) << logs();
    EXPECT_TRUE(folder_files(folder).empty());
    EXPECT_TRUE(entries().empty());
}

// --------------------------------------------------------------- refusals
struct refusal_case {
    const char* name;
    const char* properties;   // the whole command line's properties
    const char* log_words;    // in the log, code page 1252
};

const refusal_case refusal_cases[] = {
    {"no_folder", "PORT=COM5", "Kein Treiberordner: geben Sie ihn mit TREIBERORDNER an"},
    {"relative_folder", "TREIBERORDNER=Schule\\Treiber", "TREIBERORDNER=Schule\\Treiber ist kein vollst\xE4ndiger Pfad"},
    {"drive_not_there", "\"TREIBERORDNER=Q:\\Karvi Treiber\"", "dieses Laufwerk oder diese Freigabe gibt es"},
    {"port_no_com_port", "\"TREIBERORDNER=C:\\Schule\\Karvi Treiber\" PORT=LPT1", "PORT=LPT1 ist kein COM-Anschluss"},
    {"port_read_otherwise", "\"TREIBERORDNER=C:\\Schule\\Karvi Treiber\" PORT=COM04", "PORT=COM04 ist kein COM-Anschluss"},
    {"slave_not_1_or_2", "\"TREIBERORDNER=C:\\Schule\\Karvi Treiber\" SLAVE=3", "SLAVE=3: es gibt nur SLAVE=1"},
};

class msi_refusal_test : public msi_test, public testing::WithParamInterface<refusal_case> {};

TEST_P(msi_refusal_test, nothing_changes)
{
    const refusal_case& c = GetParam();
    delete_driver_value();   // as the system account at start-up: no LOGOTreiber
    write_whole_file(ini, school_ini);
    const auto before = folder_files(folder);
    EXPECT_EQ(msiexec("/i", MSI_NEW, c.properties), 1603) << logs();
    EXPECT_EQ(folder_files(folder), before);
    EXPECT_TRUE(entries().empty());
    EXPECT_NE(read_whole_file(msi_log).find(c.log_words), std::string::npos) << logs();
    EXPECT_NE(read_whole_file(msi_log).find("Es wurde nichts installiert oder ge\xE4ndert."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(cases, msi_refusal_test, testing::ValuesIn(refusal_cases),
                         [](const testing::TestParamInfo<refusal_case>& info) { return std::string(info.param.name); });

/* a failed action ends the installation with 1603 in Windows; Wine 8
   passes on the action's own code, 1627 */
bool failed_in_an_action(int rc)
{
    return rc == 1603 || rc == 1627;
}

// The test build has an action after the INI's that fails: Windows
// Installer rolls its own work back, the rollback action the INI's.
TEST_F(msi_test, a_failure_after_the_ini_was_written_puts_it_back)
{
    write_whole_file(ini, school_ini);
    EXPECT_PRED1(failed_in_an_action, install("PORT=COM7 SLAVE=2", MSI_FAILING)) << logs();
    std::map<std::string, std::string> left = folder_files(folder);
    EXPECT_EQ(left.size(), 1u) << "the programs gone, no .bak, no copies kept aside";
    EXPECT_EQ(left["comZendro.INI"], school_ini);
    EXPECT_FALSE(exists(ini + ".vorher"));
    EXPECT_TRUE(entries().empty());
    EXPECT_NE(read_whole_file(setup_log).find("wieder, wie sie vor der Installation waren"), std::string::npos)
        << logs();
}

TEST_F(msi_test, a_failure_after_the_sample_was_written_removes_it)
{
    EXPECT_PRED1(failed_in_an_action, install("PORT=COM7", MSI_FAILING)) << logs();
    EXPECT_TRUE(folder_files(folder).empty()) << logs();
}

// --------------------------------------------------------------- upgrade, downgrade
TEST_F(msi_test, upgrade_replaces_the_older_build_and_keeps_the_ini)
{
    ASSERT_EQ(install("PORT=COM5", MSI_OLD), 0) << logs();
    ASSERT_EQ(entries(), std::vector<std::string>{"0.9.0"});
    const std::string edited = read_whole_file(ini) + "; von Hand erg\xE4nzt\r\n";
    write_whole_file(ini, edited);

    ASSERT_EQ(install(), 0) << logs();
    expect_installed();
    EXPECT_EQ(read_whole_file(ini), edited);
    EXPECT_FALSE(exists(ini + ".bak"));
}

TEST_F(msi_test, an_upgrade_without_a_folder_is_refused_too)
{
    ASSERT_EQ(install("", MSI_OLD), 0) << logs();
    delete_driver_value();
    EXPECT_EQ(msiexec("/i", MSI_NEW), 1603) << logs();
    EXPECT_EQ(entries(), std::vector<std::string>{"0.9.0"});
}

TEST_F(msi_test, an_older_build_over_a_newer_one_is_refused)
{
    ASSERT_EQ(install("SLAVE=2"), 0) << logs();
    const auto before = folder_files(folder);
    EXPECT_EQ(install("SLAVE=1", MSI_OLD), 1603) << logs();
    EXPECT_NE(read_whole_file(msi_log).find("Eine neuere Version der Karvi-Treiber ist schon installiert"),
              std::string::npos) << logs();
    EXPECT_EQ(folder_files(folder), before);
    EXPECT_EQ(entries(), std::vector<std::string>{"1.0.0"});
}

// --------------------------------------------------------------- removal
TEST_F(msi_test, removal_takes_the_programs_and_leaves_the_settings_and_zendro40)
{
    ASSERT_EQ(install("PORT=COM5"), 0) << logs();
    ASSERT_EQ(install("SLAVE=2"), 0) << "a second run, to leave a .bak: " << logs();
    write_whole_file(folder + "\\Zendro40.DLL", "the vendor's library");
    const std::string settings = read_whole_file(ini), backup = read_whole_file(ini + ".bak");
    ASSERT_NE(backup, missing_file) << logs();

    ASSERT_EQ(msiexec("/x", MSI_NEW), 0) << logs();
    std::map<std::string, std::string> left = folder_files(folder);
    EXPECT_EQ(left.size(), 3u);
    EXPECT_EQ(left["comZendro.INI"], settings);
    EXPECT_EQ(left["comZendro.INI.bak"], backup);
    EXPECT_EQ(left["Zendro40.DLL"], "the vendor's library");
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(shortcut_there("Liesmich"));
    EXPECT_FALSE(shortcut_there("Interface-Pr\xFC" "fung"));
}

// --------------------------------------------------------------- the setup program
TEST_F(msi_test, the_msi_is_refused_over_the_setups_install)
{
    ASSERT_EQ(run_program(program_file(SETUP_NEW), "/S"), 0) << logs();
    const auto before = folder_files(folder);
    EXPECT_EQ(install("PORT=COM5"), 1603) << logs();
    EXPECT_NE(read_whole_file(msi_log).find("schon mit dem Setup-Programm installiert (in " + folder), std::string::npos)
        << logs();
    EXPECT_EQ(folder_files(folder), before);
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_TRUE(msi_install_location().empty());
}

TEST_F(msi_test, the_setup_is_refused_over_the_msis_install)
{
    ASSERT_EQ(install(), 0) << logs();
    const auto before = folder_files(folder);
    EXPECT_EQ(run_program(program_file(SETUP_NEW), "/S /PORT=COM5"), 8) << logs();
    EXPECT_NE(read_whole_file(setup_log).find("schon mit dem MSI-Paket installiert"), std::string::npos) << logs();
    EXPECT_EQ(folder_files(folder), before);
    EXPECT_EQ(entries(), std::vector<std::string>{"1.0.0"});
}

}
