/*
 * The setup program as a school's IT runs it: silently, into a real Wine
 * prefix (a copy of its own for each case, with the box simulator on
 * COM5), then checked on disk and in the registry, as an upgrade over an
 * older build, against a driver file that another program holds, with
 * its switches in every form a deployment tool writes them, and
 * uninstalled with the waiting command of the read-me and the entry's
 * QuietUninstallString. The older build is
 * the same script made with version 0.9.0 and a read-me of its own, so a
 * replaced file can be told from a kept one.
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

const std::string folder = "C:\\Schule\\Karvi Treiber";   // a space in it: /D= takes it unquoted
const std::string karvi_folder = "C:\\Schule\\Karvi";
const char log_path[] = "C:\\ProgramData\\Karvi-Treiber\\setup.log";
const char entry_key[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Karvi-Treiber";
const char uninstaller[] = "karvi_treiber_entfernen.exe";
const std::vector<std::string> installed_files = {
    "comZendro.dll", "usbZendro40.dll", "interface_pruefung.exe", "host_console.exe", "LIESMICH.txt",
    "README.txt", "LICENSE.txt", "pruefen_seriell.txt", "pruefen_usb.txt", "comZendro.INI", uninstaller};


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

/* runs a program of the test's folder (or a full path) and waits for it */
int run(const std::string& program, const std::string& arguments)
{
    return run_program(program.find('\\') == std::string::npos ? program_file(program.c_str()) : program, arguments);
}


int setup(const std::string& arguments, const char* program = SETUP_NEW)
{
    return run(program, arguments);
}

int uninstall()
{
    return run(folder + "\\" + uninstaller, "/S _?=" + folder);
}

bool in_64_bit_windows()
{
    BOOL wow = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow);
    return wow;
}

/* The entry as a 64-bit Windows keeps a 32-bit program's: under
   WOW6432Node, read through the 64-bit view, so that the test sees where
   it really lies and not what the redirection shows a 32-bit reader. */
std::string entry_path()
{
    return in_64_bit_windows() ? std::string("Software\\WOW6432Node") + (entry_key + 8) : entry_key;
}

bool entry_value(const char* name, std::string* text, DWORD* number = nullptr)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, entry_path().c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    char data[1024] = {};
    DWORD size = sizeof data - 1, type = 0;
    const bool ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (ok && text)
        *text = data;
    if (ok && number && type == REG_DWORD)
        *number = *reinterpret_cast<DWORD*>(data);
    return ok;
}

bool entry_there()
{
    std::string name;
    return entry_value("DisplayName", &name);
}

/* entries under Uninstall whose name starts with Karvi-Treiber */
int entry_count()
{
    HKEY key;
    const std::string parent = entry_path().substr(0, entry_path().rfind('\\'));
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, parent.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return -1;
    int count = 0;
    char sub[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof sub;
        if (RegEnumKeyExA(key, i, sub, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        char name[256] = {};
        DWORD name_size = sizeof name - 1;
        if (RegGetValueA(key, sub, "DisplayName", RRF_RT_REG_SZ, nullptr, name, &name_size) == ERROR_SUCCESS &&
            std::string(name).rfind("Karvi-Treiber", 0) == 0)
            ++count;
    }
    RegCloseKey(key);
    return count;
}

/* PendingFileRenameOperations, its strings joined by '|' */
std::string pending_removals()
{
    char data[8192] = {};
    DWORD size = sizeof data - 2;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                     "PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return "";
    std::string all(data, size);
    for (char& c : all)
        if (c == 0)
            c = '|';
    return all;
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

std::string log_text()
{
    return read_whole_file(log_path);
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

void expect_installed()
{
    for (const std::string& name : installed_files)
        EXPECT_TRUE(exists(folder + "\\" + name)) << name;
    std::string text;
    DWORD size = 0;
    ASSERT_TRUE(entry_value("DisplayName", &text)) << "no entry under " << entry_path();
    EXPECT_EQ(text, "Karvi-Treiber (comZendro und usbZendro40)");
    EXPECT_TRUE(entry_value("DisplayVersion", &text));
    EXPECT_EQ(text, "1.0.0");
    EXPECT_TRUE(entry_value("Publisher", &text) && !text.empty());
    EXPECT_TRUE(entry_value("UninstallString", &text));
    EXPECT_EQ(text, "\"" + folder + "\\" + uninstaller + "\"");
    EXPECT_TRUE(entry_value("QuietUninstallString", &text));
    EXPECT_EQ(text, "\"" + folder + "\\" + uninstaller + "\" /S _?=" + folder);
    EXPECT_TRUE(entry_value("EstimatedSize", nullptr, &size));
    EXPECT_GT(size, 500u) << "KiB";
    if (in_64_bit_windows()) {
        HKEY key;
        EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, entry_key, 0, KEY_READ | KEY_WOW64_64KEY, &key), ERROR_SUCCESS)
            << "the entry of a 32-bit setup belongs under WOW6432Node";
    }
    EXPECT_TRUE(exists("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Karvi-Treiber\\Interface-Pr\xFC"
                       "fung.lnk"));
    EXPECT_NE(read_whole_file(log_path).find("Eintrag unter „Apps“ geschrieben: HKLM\\" + entry_path() + "\r\n"),
              std::string::npos)
        << "the key as it was written: " << read_whole_file(log_path);
}

class setup_test : public testing::Test {
protected:
    void SetUp() override
    {
        make_folders(folder);
        set_driver_directory(folder.c_str());
        SetEnvironmentVariableA("KARVI_SETUP_UEBERGABE", nullptr);
    }
};

// --------------------------------------------------------------- comZendro.INI
struct ini_case {
    const char* name;
    const char* old_ini;     // nullptr: there is none
    const char* switches;
    bool sample;             // expected: the sample, with these values
    const char* expected;    // else: these bytes
    bool backup;             // comZendro.INI.bak holds the old file
};

const char school_ini[] = "; Raum 12\n[Port]\nName=COM3\n\n[Konfiguration]\nSlave=1\nFarbe=blau\n";

const ini_case ini_cases[] = {
    {"none_and_no_switch", nullptr, "", true, nullptr, false},
    {"none_and_both_switches", nullptr, "/PORT=COM5 /SLAVE=2", true, nullptr, false},
    {"one_and_no_switch", school_ini, "", false, school_ini, false},
    {"one_and_a_slave", school_ini, "/SLAVE=2",
     false, "; Raum 12\r\n[Port]\r\nName=COM3\r\n\r\n[Konfiguration]\r\nSlave=2\r\nFarbe=blau\r\n", true},
    {"one_and_a_port", school_ini, "/PORT=COM12",
     false, "; Raum 12\r\n[Port]\r\nName=COM12\r\n\r\n[Konfiguration]\r\nSlave=1\r\nFarbe=blau\r\n", true},
    {"one_and_a_port_in_lower_case", school_ini, "/PORT=com4",
     false, "; Raum 12\r\n[Port]\r\nName=COM4\r\n\r\n[Konfiguration]\r\nSlave=1\r\nFarbe=blau\r\n", true},
};

class setup_ini_test : public setup_test, public testing::WithParamInterface<ini_case> {};

TEST_P(setup_ini_test, silent_install_writes_or_keeps_the_ini)
{
    const ini_case& c = GetParam();
    const std::string ini = folder + "\\comZendro.INI";
    if (c.old_ini)
        write_whole_file(ini, c.old_ini);
    ASSERT_EQ(setup(std::string("/S ") + c.switches), 0) << log_text();
    expect_installed();
    std::string want = c.sample ? sample_ini() : c.expected;
    if (c.sample && std::string(c.switches).find("COM5") != std::string::npos)
        want = replaced(replaced(want, "Name=COM1\r\n", "Name=COM5\r\n"), "Slave=1\r\n", "Slave=2\r\n");
    EXPECT_EQ(read_whole_file(ini), want);
    if (c.backup)
        EXPECT_EQ(read_whole_file(ini + ".bak"), c.old_ini);
    else
        EXPECT_FALSE(exists(ini + ".bak"));
    EXPECT_EQ(log_text().find("Die alte Datei liegt daneben als " + ini + ".bak.") != std::string::npos, c.backup)
        << "the log names a .bak only when one stays: " << log_text();
}

INSTANTIATE_TEST_SUITE_P(cases, setup_ini_test, testing::ValuesIn(ini_cases),
                         [](const testing::TestParamInfo<ini_case>& info) { return std::string(info.param.name); });

// --------------------------------------------------------------- switches as deployment tools write them
// Each form as it stands on the setup's command line: a switch quoted as a
// whole (as Wine, PowerShell's Start-Process and deployment tools pass an
// argument with a blank), quoted after the =, or not quoted; first, last,
// or between others. LOGOTreiber names the usual folder, so a /D= that
// was not taken shows in where the drivers went.
const char blank_folder[] = "C:\\Karvi Schule\\Treiber";
const char plain_folder[] = "C:\\KarviSchule\\Treiber";
const char box_folder[] = "C:\\Program Files (x86)\\Karvi";

struct form_case {
    const char* name;
    const char* arguments;   // as they follow the program's name
    int exit_code;
    const char* drivers_in;  // the folder the drivers went into; nullptr: none
    bool box;                // the practice box went into box_folder
    const char* port;        // Name= of the INI afterwards
    const char* log_line;    // a line of the log, whole
};

const form_case form_cases[] = {
    {"d_quoted_whole_last", "/S \"/D=C:\\Karvi Schule\\Treiber\"", 0, blank_folder, false, "COM1",
     "Schalter: /S, /D=C:\\Karvi Schule\\Treiber"},
    {"d_quoted_whole_first", "\"/D=C:\\Karvi Schule\\Treiber\" /S /PORT=COM5", 0, blank_folder, false, "COM5",
     "Schalter: /D=C:\\Karvi Schule\\Treiber, /S, /PORT=COM5"},
    {"d_quoted_after_equals_last", "/S /D=\"C:\\Karvi Schule\\Treiber\"", 0, blank_folder, false, "COM1",
     "Schalter: /S, /D=C:\\Karvi Schule\\Treiber"},
    {"d_quoted_after_equals_before_others", "/D=\"C:\\Karvi Schule\\Treiber\" /S /PORT=COM5", 0, blank_folder, false,
     "COM5", "Schalter: /D=C:\\Karvi Schule\\Treiber, /S, /PORT=COM5"},
    {"d_unquoted_last", "/S /PORT=COM5 /D=C:\\Karvi Schule\\Treiber", 0, blank_folder, false, "COM5",
     "Schalter: /S, /PORT=COM5, /D=C:\\Karvi Schule\\Treiber"},
    {"d_unquoted_before_s", "/PORT=COM5 /D=C:\\Karvi Schule\\Treiber /S", 0, blank_folder, false, "COM5",
     "Schalter: /PORT=COM5, /D=C:\\Karvi Schule\\Treiber, /S"},
    {"d_quoted_whole_no_blank", "/S \"/D=C:\\KarviSchule\\Treiber\"", 0, plain_folder, false, "COM1",
     "Schalter: /S, /D=C:\\KarviSchule\\Treiber"},
    {"d_quoted_after_equals_no_blank", "/S /D=\"C:\\KarviSchule\\Treiber\"", 0, plain_folder, false, "COM1",
     "Schalter: /S, /D=C:\\KarviSchule\\Treiber"},
    {"d_unquoted_no_blank", "/S /D=C:\\KarviSchule\\Treiber", 0, plain_folder, false, "COM1",
     "Schalter: /S, /D=C:\\KarviSchule\\Treiber"},
    {"d_with_a_backslash_before_the_closing_quote", "/S /D=\"C:\\Karvi Schule\\Treiber\\\"", 3, nullptr, false,
     nullptr,
     "„/D=\"C:\\Karvi Schule\\Treiber\\\"“ ist nicht zu verwenden: ein Anführungszeichen kann in keinem Ordner "
     "stehen (steht ein \\ direkt vor dem schließenden Anführungszeichen, zählt dieses zum Wert: lassen Sie den \\ "
     "am Ende weg)."},
    {"d_not_a_whole_folder", "/S /D=Treiber", 3, nullptr, false, nullptr,
     "Kein Zielordner: /D= nennt keinen Ordner, in den sich installieren lässt (siehe oben). Nichts wurde "
     "installiert."},
    {"box_quoted_whole_first", "\"/UEBUNGSBOX=C:\\Program Files (x86)\\Karvi\" /S", 0, nullptr, true, "COM1",
     "Schalter: /UEBUNGSBOX=C:\\Program Files (x86)\\Karvi, /S"},
    {"box_quoted_whole_after_the_port", "/S /PORT=COM5 \"/UEBUNGSBOX=C:\\Program Files (x86)\\Karvi\"", 0, nullptr,
     true, "COM5", "Schalter: /S, /PORT=COM5, /UEBUNGSBOX=C:\\Program Files (x86)\\Karvi"},
    {"box_quoted_after_equals", "/S /UEBUNGSBOX=\"C:\\Program Files (x86)\\Karvi\"", 0, nullptr, true, "COM1",
     "Schalter: /S, /UEBUNGSBOX=C:\\Program Files (x86)\\Karvi"},
    {"box_unquoted_with_blanks", "/S /UEBUNGSBOX=C:\\Program Files (x86)\\Karvi /PORT=COM5", 0, nullptr, true,
     "COM5", "Schalter: /S, /UEBUNGSBOX=C:\\Program Files (x86)\\Karvi, /PORT=COM5"},
    {"box_without_a_folder", "/S /UEBUNGSBOX=", 7, nullptr, false, "COM1",
     "„/UEBUNGSBOX=“ ist nicht zu verwenden: der Wert nach dem = ist leer."},
    {"port_quoted_whole_first", "\"/PORT=COM5\" /S", 0, nullptr, false, "COM5", "Schalter: /PORT=COM5, /S"},
    {"port_quoted_whole_after_another", "/S \"/SLAVE=2\" \"/PORT=COM5\"", 0, nullptr, false, "COM5",
     "Schalter: /S, /SLAVE=2, /PORT=COM5"},
    {"port_quoted_after_equals", "/S /PORT=\"COM5\"", 0, nullptr, false, "COM5", "Schalter: /S, /PORT=COM5"},
    {"port_without_a_value", "/S /PORT", 6, nullptr, false, "COM1",
     "„/PORT“ ist nicht zu verwenden: ohne Wert (so geht es: /PORT=…)."},
    {"s_quoted_whole", "\"/S\" /PORT=COM5", 0, nullptr, false, "COM5", "Schalter: /S, /PORT=COM5"},
    {"an_unknown_switch", "/S /FARBE=blau", 0, nullptr, false, "COM1",
     "Unbekannter Schalter „/FARBE=blau“, nicht beachtet."},
};

class setup_form_test : public setup_test, public testing::WithParamInterface<form_case> {};

TEST_P(setup_form_test, each_form_is_taken_alike)
{
    const form_case& c = GetParam();
    make_folders(box_folder);
    const std::string line = "\"" + program_file(SETUP_NEW) + "\" " + c.arguments;
    EXPECT_EQ(run_line(line), c.exit_code) << line << "\n" << log_text();
    const std::string log = log_text();
    EXPECT_NE(log.find("\r\n" + std::string(c.log_line) + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": " + line + "\r\n"), std::string::npos) << "the whole line as started: " << log;
    EXPECT_EQ(log.find("/D= fehlt"), std::string::npos) << log;
    const std::string drivers_in = c.drivers_in ? c.drivers_in : c.exit_code == 3 ? "" : folder;
    for (const std::string& place : {folder, std::string(blank_folder), std::string(plain_folder)})
        EXPECT_EQ(exists(place + "\\comZendro.dll"), place == drivers_in) << place;
    if (!drivers_in.empty()) {
        std::string where;
        EXPECT_TRUE(entry_value("InstallLocation", &where));
        EXPECT_EQ(where, drivers_in);
        const std::string ini = read_whole_file(drivers_in + "\\comZendro.INI");
        EXPECT_NE(ini.find("Name=" + std::string(c.port) + "\r\n"), std::string::npos) << ini;
    } else {
        EXPECT_FALSE(entry_there());
    }
    EXPECT_EQ(exists(std::string(box_folder) + "\\Zendro40.DLL"), c.box);
}

INSTANTIATE_TEST_SUITE_P(cases, setup_form_test, testing::ValuesIn(form_cases),
                         [](const testing::TestParamInfo<form_case>& info) { return std::string(info.param.name); });

// --------------------------------------------------------------- the installed driver
TEST_F(setup_test, installed_driver_finds_the_simulated_box)
{
    ASSERT_EQ(setup("/S /PORT=COM5 /SLAVE=1"), 0) << log_text();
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

// --------------------------------------------------------------- upgrade
TEST_F(setup_test, upgrade_replaces_the_files_keeps_the_ini_and_one_entry)
{
    ASSERT_EQ(setup("/S /PORT=COM5", SETUP_OLD), 0) << log_text();
    std::string version;
    ASSERT_TRUE(entry_value("DisplayVersion", &version));
    ASSERT_EQ(version, "0.9.0");
    const std::string ini = folder + "\\comZendro.INI";
    const std::string edited = read_whole_file(ini) + "; von Hand ergänzt\r\n";
    write_whole_file(ini, edited);
    const std::string old_readme = read_whole_file(folder + "\\LIESMICH.txt");

    ASSERT_EQ(setup("/S"), 0) << log_text();
    expect_installed();
    EXPECT_EQ(read_whole_file(ini), edited);
    EXPECT_NE(read_whole_file(folder + "\\LIESMICH.txt"), old_readme);
    EXPECT_NE(read_whole_file(folder + "\\LIESMICH.txt").find("Version 1.0.0"), std::string::npos);
    EXPECT_EQ(entry_count(), 1);
}

// --------------------------------------------------------------- into another folder
// An install there already (LOGOTreiber's folder), and the next one into
// another folder: the entry, one as ever, names the new folder; the old
// copy stays unless /ALTE_ENTFERNEN asks for it to go, and then only our
// files go: the school's comZendro.INI and a Zendro40.DLL that is not ours
// stay, and so does the folder with them.
const std::string second_folder = "C:\\Schule\\Neue Treiber";
const std::vector<std::string> our_files = {"comZendro.dll", "usbZendro40.dll", "interface_pruefung.exe",
                                            "host_console.exe", "LIESMICH.txt", "README.txt", "LICENSE.txt",
                                            "pruefen_seriell.txt", "pruefen_usb.txt", uninstaller};

void expect_one_entry_for(const std::string& place)
{
    EXPECT_EQ(entry_count(), 1);
    std::string where;
    EXPECT_TRUE(entry_value("InstallLocation", &where));
    EXPECT_EQ(where, place);
}

TEST_F(setup_test, a_silent_install_elsewhere_names_the_old_copy_and_leaves_it)
{
    ASSERT_EQ(setup("/S /PORT=COM5"), 0) << log_text();
    const auto before = folder_files(folder);
    ASSERT_EQ(setup("/S /D=" + second_folder), 0) << log_text();
    EXPECT_TRUE(exists(second_folder + "\\comZendro.dll"));
    EXPECT_EQ(folder_files(folder), before) << "the old copy as it was";
    expect_one_entry_for(second_folder);
    EXPECT_NE(log_text().find("Eine frühere Installation liegt in " + folder + " und bleibt dort: Windows-Benutzer, "
                              "deren LOGOTreiber diesen Ordner nennt, finden dort weiter die alten Treiber. "
                              "/ALTE_ENTFERNEN entfernt sie. Der Eintrag unter „Apps“ nennt jetzt " + second_folder +
                              "."),
              std::string::npos)
        << log_text();

    // the uninstaller left in the old copy takes its own files, not the
    // entry of the install that followed
    ASSERT_EQ(uninstall(), 0) << log_text();
    EXPECT_FALSE(exists(folder + "\\comZendro.dll"));
    EXPECT_TRUE(exists(second_folder + "\\comZendro.dll"));
    expect_one_entry_for(second_folder);
    EXPECT_NE(log_text().find("Der Eintrag unter „Apps“ bleibt: er gehört zur Installation in " + second_folder + "."),
              std::string::npos)
        << log_text();
}

struct removal_case {
    const char* name;
    bool hand_over;   // through the elevated part, which gets the switch on
};

class setup_removal_test : public setup_test, public testing::WithParamInterface<removal_case> {};

TEST_P(setup_removal_test, alte_entfernen_takes_our_files_from_the_old_folder_and_nothing_else)
{
    ASSERT_EQ(setup("/S /PORT=COM5"), 0) << log_text();
    const std::string ini = read_whole_file(folder + "\\comZendro.INI");
    const std::string vendor = read_whole_file(program_file("fremde_Zendro40.DLL"));
    write_whole_file(folder + "\\Zendro40.DLL", vendor);
    write_whole_file(folder + "\\comZendro.INI.bak", "[Port]\r\nName=COM3\r\n");
    if (GetParam().hand_over)
        SetEnvironmentVariableA("KARVI_SETUP_UEBERGABE", "1");

    ASSERT_EQ(setup("/S /ALTE_ENTFERNEN /D=" + second_folder), 0) << log_text();
    EXPECT_TRUE(exists(second_folder + "\\comZendro.dll"));
    std::map<std::string, std::string> left = folder_files(folder);
    std::string names;
    for (const auto& file : left)
        names += file.first + " ";
    EXPECT_EQ(left.size(), 3u) << names;
    EXPECT_EQ(left["comZendro.INI"], ini);
    EXPECT_EQ(left["Zendro40.DLL"], vendor) << "not ours: it stays";
    EXPECT_NE(left["comZendro.INI.bak"], missing_file);
    expect_one_entry_for(second_folder);
    const std::string log = log_text();
    EXPECT_NE(log.find("Die frühere Installation in " + folder + " wird entfernt."), std::string::npos) << log;
    EXPECT_NE(log.find("Entfernt: " + folder + "\\comZendro.dll\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Bleibt: " + folder + "\\Zendro40.DLL (nicht die Übungsbox dieses Pakets)"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Der Ordner " + folder + " bleibt mit seiner comZendro.INI."), std::string::npos) << log;
    if (GetParam().hand_over)
        EXPECT_NE(log.find("Mit Administratorrechten weiter: /S /ERHOEHT /ALTE_ENTFERNEN /D=" + second_folder),
                  std::string::npos)
            << log;
}

INSTANTIATE_TEST_SUITE_P(cases, setup_removal_test,
                         testing::Values(removal_case{"in_one_process", false}, removal_case{"handed_over", true}),
                         [](const testing::TestParamInfo<removal_case>& info) { return std::string(info.param.name); });

// Karvi holding a driver of the old copy: nothing is changed, neither
// there nor in the new folder, as with a driver of the new folder held
TEST_F(setup_test, alte_entfernen_while_karvi_holds_an_old_driver_changes_nothing)
{
    ASSERT_EQ(setup("/S"), 0) << log_text();
    const auto before = folder_files(folder);
    HANDLE held = CreateFileA((folder + "\\comZendro.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(setup("/S /ALTE_ENTFERNEN /D=" + second_folder), 5) << log_text();
    CloseHandle(held);
    EXPECT_EQ(folder_files(folder), before);
    EXPECT_FALSE(exists(second_folder + "\\comZendro.dll"));
    expect_one_entry_for(folder);
    EXPECT_NE(log_text().find("In Gebrauch: " + folder + "\\comZendro.dll\r\n"), std::string::npos) << log_text();
}

// --------------------------------------------------------------- a file in use
struct in_use_case {
    const char* name;
    bool hand_over;   // through the elevated part, whose exit code the first part passes on
};

class setup_in_use_test : public setup_test, public testing::WithParamInterface<in_use_case> {};

TEST_P(setup_in_use_test, a_driver_held_open_changes_nothing)
{
    ASSERT_EQ(setup("/S /PORT=COM5", SETUP_OLD), 0) << log_text();
    const auto before = folder_files(folder);
    if (GetParam().hand_over)
        SetEnvironmentVariableA("KARVI_SETUP_UEBERGABE", "1");
    // the last driver file of the swap held, as a running host holds it
    HANDLE held = CreateFileA((folder + "\\usbZendro40.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(setup("/S /PORT=COM7"), 5) << log_text();
    CloseHandle(held);
    EXPECT_EQ(folder_files(folder), before) << "every file as it was, and no file beside them";
    std::string version;
    EXPECT_TRUE(entry_value("DisplayVersion", &version));
    EXPECT_EQ(version, "0.9.0");

    ASSERT_EQ(setup("/S"), 0) << "once the host is closed: " << log_text();
    expect_installed();
}

INSTANTIATE_TEST_SUITE_P(cases, setup_in_use_test,
                         testing::Values(in_use_case{"in_one_process", false}, in_use_case{"handed_over", true}),
                         [](const testing::TestParamInfo<in_use_case>& info) { return std::string(info.param.name); });

// --------------------------------------------------------------- uninstall
TEST_F(setup_test, waiting_uninstall_removes_ours_and_keeps_the_settings)
{
    make_folders(karvi_folder);
    ASSERT_EQ(setup("/S /PORT=COM5 /UEBUNGSBOX=\"" + karvi_folder + "\""), 0) << log_text();
    ASSERT_EQ(setup("/S /SLAVE=2"), 0) << "a second run, to leave a .bak: " << log_text();
    const std::string ini = folder + "\\comZendro.INI";
    const std::string settings = read_whole_file(ini), backup = read_whole_file(ini + ".bak");
    ASSERT_TRUE(exists(karvi_folder + "\\Zendro40.DLL"));
    ASSERT_NE(backup, missing_file);

    ASSERT_EQ(uninstall(), 0) << log_text();
    std::map<std::string, std::string> left = folder_files(folder);
    // Run in place, the uninstaller cannot delete itself; Windows lets it
    // move itself out of the folder first, Wine does not: then it must be
    // on Windows' list of files to remove at the next start.
    if (left.erase(uninstaller))
        EXPECT_NE(pending_removals().find(folder + "\\" + uninstaller), std::string::npos) << pending_removals();
    std::string names;
    for (const auto& file : left)
        names += file.first + " ";
    EXPECT_EQ(left.size(), 2u) << names;
    EXPECT_EQ(left["comZendro.INI"], settings);
    EXPECT_EQ(left["comZendro.INI.bak"], backup);
    EXPECT_FALSE(entry_there());
    EXPECT_FALSE(exists(karvi_folder + "\\Zendro40.DLL")) << "the practice box was ours";
    EXPECT_FALSE(exists("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Karvi-Treiber"));
}

// The entry's QuietUninstallString run as a deployment tool runs it, the
// line as it stands: it returns only once the files are gone (a quoted or
// missing _?= makes the uninstaller copy itself away and return at once).
TEST_F(setup_test, the_quiet_uninstall_string_returns_when_the_files_are_gone)
{
    ASSERT_EQ(setup("/S /PORT=COM5"), 0) << log_text();
    std::string quiet;
    ASSERT_TRUE(entry_value("QuietUninstallString", &quiet));
    EXPECT_EQ(run_line(quiet), 0) << quiet << "\n" << log_text();
    for (const std::string& name : installed_files)
        if (name != "comZendro.INI" && name != uninstaller)
            EXPECT_FALSE(exists(folder + "\\" + name)) << name << " still there when the command returned";
    EXPECT_FALSE(entry_there());
    EXPECT_TRUE(exists(folder + "\\comZendro.INI"));
    EXPECT_NE(log_text().find("Eintrag unter „Apps“ entfernt: HKLM\\" + entry_path() + "\r\n"), std::string::npos)
        << log_text();
    // running, the uninstaller cannot delete itself: it goes at the next
    // start of Windows, from the folder (as under Wine) or moved away first
    if (exists(folder + "\\" + uninstaller))
        EXPECT_NE(pending_removals().find(folder + "\\" + uninstaller), std::string::npos) << pending_removals();
    else
        EXPECT_NE(log_text().find("Beim nächsten Start von Windows wird entfernt: "), std::string::npos)
            << log_text();
}

// Without a window the answer to "Bitte Karvi schließen" is "Abbrechen":
// nothing removed, exit code 5
TEST_F(setup_test, a_silent_uninstall_while_a_driver_is_held_removes_nothing)
{
    ASSERT_EQ(setup("/S"), 0) << log_text();
    const auto before = folder_files(folder);
    HANDLE held = CreateFileA((folder + "\\usbZendro40.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(uninstall(), 5) << log_text();
    CloseHandle(held);
    EXPECT_EQ(folder_files(folder), before);
    EXPECT_TRUE(entry_there());
    EXPECT_NE(log_text().find("In Gebrauch: " + folder + "\\usbZendro40.dll\r\n"), std::string::npos) << log_text();
    EXPECT_NE(log_text().find("Ende mit Exit-Code 5: nichts wurde entfernt."), std::string::npos) << log_text();
}

TEST_F(setup_test, a_zendro40_not_ours_is_neither_replaced_nor_removed)
{
    make_folders(karvi_folder);
    const std::string vendor = read_whole_file(program_file("fremde_Zendro40.DLL"));
    write_whole_file(karvi_folder + "\\Zendro40.DLL", vendor);
    EXPECT_EQ(setup("/S /UEBUNGSBOX=" + karvi_folder), 7) << log_text();
    expect_installed();
    EXPECT_EQ(read_whole_file(karvi_folder + "\\Zendro40.DLL"), vendor);
    ASSERT_EQ(uninstall(), 0) << log_text();
    EXPECT_EQ(read_whole_file(karvi_folder + "\\Zendro40.DLL"), vendor);
    EXPECT_FALSE(exists(folder + "\\comZendro.dll"));
}

// The practice box installed, then the vendor's Zendro40.DLL put in its
// place (the school bought the box): the uninstall takes ours away only,
// and the vendor's file stays.
TEST_F(setup_test, uninstall_leaves_a_vendor_zendro40_that_replaced_the_practice_box)
{
    make_folders(karvi_folder);
    ASSERT_EQ(setup("/S /UEBUNGSBOX=\"" + karvi_folder + "\""), 0) << log_text();
    ASSERT_TRUE(exists(karvi_folder + "\\Zendro40.DLL"));
    const std::string vendor = read_whole_file(program_file("fremde_Zendro40.DLL"));
    write_whole_file(karvi_folder + "\\Zendro40.DLL", vendor);
    ASSERT_EQ(uninstall(), 0) << log_text();
    EXPECT_EQ(read_whole_file(karvi_folder + "\\Zendro40.DLL"), vendor);
    EXPECT_FALSE(exists(folder + "\\comZendro.dll"));
    EXPECT_EQ(log_text().find("Entfernt: " + karvi_folder + "\\Zendro40.DLL"), std::string::npos) << log_text();
}

// --------------------------------------------------------------- failures
TEST_F(setup_test, no_driver_value_and_no_folder_installs_nothing)
{
    delete_driver_value();
    EXPECT_EQ(setup("/S"), 3);
    EXPECT_EQ(folder_files(folder).size(), 0u);
    EXPECT_FALSE(entry_there());
    EXPECT_FALSE(exists("C:\\Program Files\\Karvi"));
    EXPECT_NE(log_text().find("Kein Zielordner"), std::string::npos) << log_text();
}

TEST_F(setup_test, a_folder_given_with_d_is_taken_without_a_driver_value)
{
    delete_driver_value();
    const std::string other = "C:\\Schule\\Andere Treiber";
    ASSERT_EQ(setup("/S /D=" + other), 0) << log_text();
    EXPECT_TRUE(exists(other + "\\comZendro.dll"));
    std::string place;
    EXPECT_TRUE(entry_value("InstallLocation", &place));
    EXPECT_EQ(place, other);
}

// Root in the prefix may write anywhere, and NSIS itself drops a /D= whose
// nearest existing folder is a file; a folder under /proc (Wine's Z:) can
// be named but not made.
TEST_F(setup_test, a_folder_that_cannot_be_made_installs_nothing)
{
    EXPECT_EQ(setup("/S /D=Z:\\proc\\karvi\\Treiber"), 4) << log_text();
    EXPECT_FALSE(entry_there());
}

TEST_F(setup_test, an_ini_that_cannot_be_written_has_its_own_code)
{
    CreateDirectoryA((folder + "\\comZendro.INI").c_str(), nullptr);
    EXPECT_EQ(setup("/S /PORT=COM5"), 6) << log_text();
    EXPECT_TRUE(exists(folder + "\\comZendro.dll")) << "the drivers are in, only the settings are not";
}

// What a school's script hands over goes into its INI only when the
// driver reads it as meant: anything else leaves the file byte for byte.
TEST_F(setup_test, switches_the_driver_would_misread_leave_the_ini_alone)
{
    const std::string ini = folder + "\\comZendro.INI";
    // COM1000: the driver reads six characters of a number above 999, and would open COM1
    const char* const refused[] = {"/PORT=LPT1", "/PORT=COM0", "/PORT=COM4;x", "/PORT=COM04", "/PORT=COM1000",
                                   "/SLAVE=3", "/SLAVE=2x"};
    for (const char* switches : refused) {
        write_whole_file(ini, school_ini);
        DeleteFileA((ini + ".bak").c_str());
        EXPECT_EQ(setup(std::string("/S ") + switches), 6) << switches << "\n" << log_text();
        EXPECT_EQ(read_whole_file(ini), school_ini) << switches;
        EXPECT_FALSE(exists(ini + ".bak")) << switches;
        EXPECT_NE(log_text().find("Nicht geschrieben: /"), std::string::npos) << switches;
    }
}

// --------------------------------------------------------------- elevation hand-over
// Wine runs everything as an administrator, so the setup would do it all
// in one process; KARVI_SETUP_UEBERGABE=1 makes it take the path of a
// standard account: the first part reads LOGOTreiber and starts the
// elevated part with the folder on its command line.
TEST_F(setup_test, the_first_part_hands_the_users_folder_to_the_elevated_part)
{
    SetEnvironmentVariableA("KARVI_SETUP_UEBERGABE", "1");
    ASSERT_EQ(setup("/S /PORT=COM5"), 0) << log_text();
    expect_installed();
    const std::string log = log_text();
    EXPECT_NE(log.find("Mit Administratorrechten weiter: /S /ERHOEHT /PORT=COM5 /D=" + folder + "\r\n"),
              std::string::npos) << log;
    EXPECT_NE(log.find("/S /ERHOEHT /PORT=COM5 /D=" + folder + "\r\nSchalter: /S, /ERHOEHT, /PORT=COM5, /D=" + folder +
                       "\r\nTreiberordner: " + folder),
              std::string::npos)
        << "the elevated part works in the folder it was given: " << log;
    EXPECT_EQ(occurrences(log, "LOGOTreiber des angemeldeten Benutzers"), 1u)
        << "only the first part reads the user's registry: " << log;
}

TEST_F(setup_test, the_hand_over_passes_on_the_elevated_parts_exit_code)
{
    SetEnvironmentVariableA("KARVI_SETUP_UEBERGABE", "1");
    CreateDirectoryA((folder + "\\comZendro.INI").c_str(), nullptr);
    EXPECT_EQ(setup("/S /SLAVE=2"), 6) << log_text();
}

}
