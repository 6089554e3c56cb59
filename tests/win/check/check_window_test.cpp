// The check program's window under Wine, driven by the messages a user's
// clicks send: the box simulator on COM5 (steered over COM6), COM7 a
// second name for the same line, COM8 a device that is no serial port,
// COM9 absent. Each test makes the window afresh on its own thread and
// closes it at the end.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "check_window.h"
#include "host_setup.h"
#include "import_patch.h"
#include "install.h"
#include "program_folder.h"
#include "sim_client.h"

namespace {

std::string read_file(const std::string& path)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return "<none>";
    std::string content;
    char buffer[4096];
    DWORD n;
    while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0)
        content.append(buffer, n);
    CloseHandle(f);
    return content;
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

/* What Windows would refuse or do where Wine, running as root, does not:
   faked at this program's imports, which the check program's code (linked
   in from check_ui) calls through. Each fake is off until a test arms it. */
namespace fake {

decltype(&CreateFileA) real_create_file = nullptr;
decltype(&GetFileAttributesA) real_attributes = nullptr;
decltype(&WriteFile) real_write_file = nullptr;
decltype(&GetPrivateProfileStringA) real_profile = nullptr;

decltype(&FlushFileBuffers) real_flush = nullptr;
decltype(&MoveFileExA) real_move = nullptr;
decltype(&CopyFileA) real_copy = nullptr;
decltype(&CreateDirectoryA) real_make_folder = nullptr;

std::string denied_folder;     /* opening a file under it for writing: access denied */
std::string read_only_file;    /* reported with FILE_ATTRIBUTE_READONLY */
int short_write = 0;           /* the nth WriteFile from now writes half and says so */
int failed_write = 0;          /* the nth WriteFile from now writes nothing: the disk is full */
int failed_flush = 0;          /* the nth FlushFileBuffers from now fails: the stick was pulled */
int failed_move = 0;           /* the nth MoveFileExA from now is refused */
bool copies_in_use = false;    /* CopyFileA: the target is in use by another program */
bool folders_denied = false;   /* CreateDirectoryA: access denied */
bool reader_sees_defaults = false;

/* whether the armed count reaches the call now made */
bool now(int& count) { return count > 0 && --count == 0; }

bool under(const char* path, const std::string& folder)
{
    return !folder.empty() && path && _strnicmp(path, folder.c_str(), folder.size()) == 0;
}

HANDLE WINAPI create_file(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE pattern)
{
    if ((access & GENERIC_WRITE) && under(path, denied_folder)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return real_create_file(path, access, share, security, disposition, flags, pattern);
}

DWORD WINAPI attributes(LPCSTR path)
{
    const DWORD a = real_attributes(path);
    if (a != INVALID_FILE_ATTRIBUTES && !read_only_file.empty() && _stricmp(path, read_only_file.c_str()) == 0)
        return a | FILE_ATTRIBUTE_READONLY;
    return a;
}

BOOL WINAPI write_file(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (now(short_write))
        return real_write_file(file, data, size / 2, written, overlapped);
    if (now(failed_write)) {
        *written = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return real_write_file(file, data, size, written, overlapped);
}

BOOL WINAPI flush(HANDLE file)
{
    if (now(failed_flush)) {
        SetLastError(ERROR_DEV_NOT_EXIST);
        return FALSE;
    }
    return real_flush(file);
}

BOOL WINAPI move(LPCSTR from, LPCSTR to, DWORD flags)
{
    if (now(failed_move)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    return real_move(from, to, flags);
}

DWORD WINAPI profile(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR value, DWORD size, LPCSTR path)
{
    if (!reader_sees_defaults)
        return real_profile(section, key, default_value, value, size, path);
    lstrcpynA(value, default_value, static_cast<int>(size));
    return static_cast<DWORD>(lstrlenA(value));
}

BOOL WINAPI copy(LPCSTR from, LPCSTR to, BOOL fail_if_exists)
{
    if (copies_in_use) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    return real_copy(from, to, fail_if_exists);
}

BOOL WINAPI make_folder(LPCSTR path, LPSECURITY_ATTRIBUTES security)
{
    if (folders_denied) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return real_make_folder(path, security);
}

void install()
{
    HMODULE self = GetModuleHandleA(nullptr);
    if (!real_create_file) {
        real_create_file = reinterpret_cast<decltype(real_create_file)>(
            patch_import(self, "kernel32.dll", "CreateFileA", reinterpret_cast<void*>(create_file)));
        real_attributes = reinterpret_cast<decltype(real_attributes)>(
            patch_import(self, "kernel32.dll", "GetFileAttributesA", reinterpret_cast<void*>(attributes)));
        real_write_file = reinterpret_cast<decltype(real_write_file)>(
            patch_import(self, "kernel32.dll", "WriteFile", reinterpret_cast<void*>(write_file)));
        real_profile = reinterpret_cast<decltype(real_profile)>(
            patch_import(self, "kernel32.dll", "GetPrivateProfileStringA", reinterpret_cast<void*>(profile)));
        real_flush = reinterpret_cast<decltype(real_flush)>(
            patch_import(self, "kernel32.dll", "FlushFileBuffers", reinterpret_cast<void*>(flush)));
        real_move = reinterpret_cast<decltype(real_move)>(
            patch_import(self, "kernel32.dll", "MoveFileExA", reinterpret_cast<void*>(move)));
        real_copy = reinterpret_cast<decltype(real_copy)>(
            patch_import(self, "kernel32.dll", "CopyFileA", reinterpret_cast<void*>(copy)));
        real_make_folder = reinterpret_cast<decltype(real_make_folder)>(
            patch_import(self, "kernel32.dll", "CreateDirectoryA", reinterpret_cast<void*>(make_folder)));
    }
    copies_in_use = folders_denied = false;
    denied_folder.clear();
    read_only_file.clear();
    short_write = failed_write = failed_flush = failed_move = 0;
    reader_sees_defaults = false;
}

}

/* the list as Wine made it, to put back: the prefix is shared with the
   other test programs */
std::vector<std::pair<std::string, std::string>> saved_serial_ports()
{
    std::vector<std::pair<std::string, std::string>> saved;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return saved;
    for (DWORD i = 0;; ++i) {
        char name[256], data[256];
        DWORD name_size = sizeof name, data_size = sizeof data - 1, type = 0;
        if (RegEnumValueA(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data), &data_size) !=
            ERROR_SUCCESS)
            break;
        data[data_size] = '\0';
        saved.emplace_back(name, data);
    }
    RegCloseKey(key);
    return saved;
}

void write_serial_ports(const std::vector<std::pair<std::string, std::string>>& ports)
{
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM");
    HKEY key;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, REG_OPTION_VOLATILE,
                    KEY_WRITE, nullptr, &key, nullptr);
    for (const auto& p : ports)
        RegSetValueExA(key, p.first.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(p.second.c_str()),
                       static_cast<DWORD>(p.second.size() + 1));
    RegCloseKey(key);
}

void set_serial_ports(const std::vector<std::string>& ports)
{
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& p : ports)
        values.emplace_back("\\Device\\Serial" + p.substr(3), p);
    write_serial_ports(values);
}

class check_window_test : public testing::Test {
public:
    HWND window = nullptr;
    std::string driver_folder = test_driver_directory;
    std::vector<std::pair<std::string, std::string>> wine_ports = saved_serial_ports();

    void SetUp() override
    {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        fake::install();
        ASSERT_NE(fake::real_create_file, nullptr);
        ASSERT_NE(fake::real_attributes, nullptr);
        ASSERT_NE(fake::real_write_file, nullptr);
        ASSERT_NE(fake::real_profile, nullptr);
        ASSERT_NE(fake::real_flush, nullptr);
        ASSERT_NE(fake::real_move, nullptr);
        ASSERT_NE(fake::real_copy, nullptr);
        ASSERT_NE(fake::real_make_folder, nullptr);
        ASSERT_TRUE(sim_open("COM6")) << "box simulator not reachable on COM6";
        ASSERT_TRUE(sim_reset());
        use_port("COM5", "1");
        for (const char* dll : {"comZendro.dll", "usbZendro40.dll"})
            CopyFileA(program_file(dll).c_str(), (driver_folder + "\\" + dll).c_str(), FALSE);
        DeleteFileA((driver_folder + "\\comZendro.INI.bak").c_str());
        window = create_check_window(GetModuleHandleA(nullptr), page_settings, false);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        if (window && IsWindow(window))
            SendMessageA(window, WM_CLOSE, 0, 0);
        while (check_run_once(0)) {
        }
        sim_fault("none");
        fake::install();   /* every fake off */
        /* leave the shared prefix as it was */
        write_serial_ports(wine_ports);
        for (const char* file : {"comZendro.dll", "usbZendro40.dll", "comZendro.INI", "comZendro.INI.bak", "comZendro.INI.neu"})
            DeleteFileA((driver_folder + "\\" + file).c_str());
        RemoveDirectoryA(driver_folder.c_str());
        delete_driver_value();
    }

    void click(int id) { SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    bool checked(int id) { return SendMessageA(GetDlgItem(window, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    /* run the program's own message loop until done() or 10 s */
    bool run_until(const std::function<bool()>& done)
    {
        const DWORD start = GetTickCount();
        while (!done()) {
            if (GetTickCount() - start > 10000 || !check_run_once(5))
                return false;
        }
        return true;
    }

    long round_number()
    {
        const std::string t = control_text(id_live_rate);
        return t.compare(0, 6, "Runde ") == 0 ? std::atol(t.c_str() + 6) : 0;
    }

    /* two whole rounds of readings after this moment */
    bool next_rounds()
    {
        const long now = round_number();
        return run_until([&] { return round_number() >= now + 2; });
    }

    void connect_live()
    {
        select_page(page_live);
        ASSERT_EQ(current_page(), page_live);
        click(id_live_connect);
        ASSERT_NE(control_text(id_live_status).find("erfolgreich geladen"), std::string::npos)
            << control_text(id_live_status);
        ASSERT_TRUE(next_rounds());
    }

    std::string settings_text()
    {
        click(id_settings_read);
        return control_text(id_settings_report);
    }
};

TEST_F(check_window_test, search_finds_the_box_among_answering_silent_missing_and_odd_ports)
{
    set_serial_ports({"COM9", "COM8", "COM7", "COM5"});
    /* the line is silent for COM5's two probe frames, then answers COM7 on
       the same line */
    ASSERT_TRUE(sim_fault("silent 2"));
    select_page(page_search);
    click(id_search_start);
    const std::string t = control_text(id_search_report);
    for (const char* expected : {
             "COM5: Kein Interface antwortet",
             "COM7: Interface antwortet. Erweiterungs-Interface antwortet.",
             "COM8: Lässt sich öffnen, aber nicht auf 9600 Baud einstellen",
             "COM9: Diesen Anschluss gibt es nicht",
             "Das Interface hängt an COM7, mit Erweiterungs-Interface",
         })
        EXPECT_NE(t.find(expected), std::string::npos) << expected << "\n" << t;
    EXPECT_LT(t.find("COM5: Kein"), t.find("COM7: Interface")) << "ports in the order of their numbers";

    /* each probe is the master frame and the master-and-slave frame, with
       every output off */
    std::vector<std::string> frames;
    ASSERT_TRUE(sim_frames(frames));
    EXPECT_EQ(frames, (std::vector<std::string>{"C100", "C20000", "C100", "C20000"}));

    /* the port found goes to the Übernehmen page */
    EXPECT_EQ(control_text(id_apply_port), "COM7");
    EXPECT_TRUE(checked(id_apply_slave));
}

TEST_F(check_window_test, extension_only_when_its_reply_arrives_whole)
{
    set_serial_ports({"COM5"});
    ASSERT_TRUE(sim_fault("partial 1 0"));   /* one byte of every reply */
    select_page(page_search);
    click(id_search_start);
    const std::string t = control_text(id_search_report);
    EXPECT_NE(t.find("COM5: Interface antwortet. Kein Erweiterungs-Interface"), std::string::npos) << t;
    EXPECT_FALSE(checked(id_apply_slave));
}

TEST_F(check_window_test, search_with_no_port_says_so)
{
    set_serial_ports({});
    select_page(page_search);
    click(id_search_start);
    EXPECT_NE(control_text(id_search_report).find("An keinem Anschluss antwortet ein Interface"), std::string::npos);
}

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
    /* our simulated Zendro40.DLL lies beside this program, where Windows
       finds it for a driver loaded from elsewhere; it reads its inputs from
       the state file named here, in this prefix's own temporary folder (the
       program's folder is shared by the runs in both kinds of Windows) */
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    const std::string state = std::string(temp) + "zendro40_sim.ini";
    SetEnvironmentVariableA("ZENDRO40_SIM_STATE", state.c_str());
    WritePrivateProfileStringA("inputs", "2", "1", state.c_str());
    WritePrivateProfileStringA("analog", "1", "1020", state.c_str());
    select_page(page_live);
    click(id_live_usb);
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

TEST_F(check_window_test, every_way_out_switches_everything_off)
{
    struct way_out {
        const char* what;
        std::function<void(check_window_test&)> take;
    };
    const way_out ways[] = {
        {"Escape on a button", [](check_window_test& t) {
             PostMessageA(GetDlgItem(t.window, id_live_connect), WM_KEYDOWN, VK_ESCAPE, 0);
             check_run_once(0);
         }},
        {"Alles aus", [](check_window_test& t) { t.click(id_live_all_off); }},
        {"another page", [](check_window_test&) { select_page(page_settings); }},
        {"Windows asks to end the session", [](check_window_test& t) {
             EXPECT_TRUE(SendMessageA(t.window, WM_QUERYENDSESSION, 0, 0));
         }},
        {"Windows ends the session", [](check_window_test& t) { SendMessageA(t.window, WM_ENDSESSION, TRUE, 0); }},
        {"the window closes", [](check_window_test& t) { SendMessageA(t.window, WM_CLOSE, 0, 0); }},
    };
    for (const auto& way : ways) {
        if (!IsWindow(window))
            window = create_check_window(GetModuleHandleA(nullptr), page_settings, false);
        connect_live();
        click(id_live_motor + 3 * (3 - 1) + 0);   /* M3 links */
        ASSERT_EQ(sim_outputs(), 0x10) << way.what;
        ASSERT_TRUE(sim_clear());
        way.take(*this);
        std::vector<std::string> frames;
        ASSERT_TRUE(sim_frames(frames));
        ASSERT_FALSE(frames.empty()) << way.what;
        EXPECT_EQ(frames.front(), "C100") << way.what;
        EXPECT_EQ(sim_outputs(), 0) << way.what;
        if (IsWindow(window))
            EXPECT_TRUE(checked(id_live_motor + 3 * (3 - 1) + 1)) << way.what << ": M3 shows aus";
        if (current_page() != page_live && IsWindow(window))
            EXPECT_EQ(control_text(id_live_connect), "Verbinden") << way.what;
        if (IsWindow(window))
            select_page(page_settings);
    }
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

std::string utf16_le(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST_F(check_window_test, apply_refuses_what_it_cannot_write_and_leaves_the_file)
{
    const std::string ini = driver_folder + "\\comZendro.INI", bak = ini + ".bak";
    const std::string plain = "[Port]\r\nName=COM1\r\n";
    struct refusal {
        const char* what;
        std::string content;   /* the file before; empty: none */
        std::function<void()> arrange;
        const char* expected;
        bool elevate;
    };
    const refusal cases[] = {
        {"read-only file", plain, [&] { fake::read_only_file = ini; },
         "Nicht geschrieben: C:\\karvi_test\\comZendro.INI ist schreibgeschützt. Heben Sie den Schreibschutz auf: "
         "im Explorer mit der rechten Maustaste auf die Datei klicken, „Eigenschaften“ wählen, den Haken bei "
         "„Schreibgeschützt“ entfernen",
         false},
        {"folder without write rights", plain, [&] { fake::denied_folder = driver_folder + "\\"; },
         "Nicht geschrieben: C:\\karvi_test\\comZendro.INI\r\nDafür braucht es Administratorrechte", true},
        {"folder without write rights, no file yet", "", [&] { fake::denied_folder = driver_folder + "\\"; },
         "Dafür braucht es Administratorrechte", true},
        {"the path is a folder", "", [&] { CreateDirectoryA(ini.c_str(), nullptr); },
         "Nicht geschrieben: C:\\karvi_test\\comZendro.INI ist ein Ordner, keine Datei.", false},
        {"UTF-16 BE", std::string("\xFE\xFF\0[\0P", 6), [] {},
         "comZendro.INI ist als „UTF-16 BE“ gespeichert", false},
        {"UTF-16 LE with a character code page 1252 lacks",
         utf16_le("; Raum 12 ") + std::string("\x92\x21", 2) + utf16_le("\r\n[Port]\r\nName=COM1\r\n").substr(2),
         [] {}, "enthält in Zeile 1 das Zeichen U+2192, das es in ANSI (Codepage 1252) nicht gibt", false},
        {"zero bytes without a mark", std::string("[\0P\0o\0r\0t\0]\0", 12), [] {},
         "comZendro.INI enthält Null-Bytes, aber keine Markierung einer Codierung", false},
    };
    for (const auto& c : cases) {
        remove_ini(test_driver_directory);
        DeleteFileA(bak.c_str());
        if (!c.content.empty())
            write_ini(test_driver_directory, c.content);
        c.arrange();
        select_page(page_apply);
        SetWindowTextA(GetDlgItem(window, id_apply_port), "COM5");
        click(id_apply_write);
        const std::string report = control_text(id_apply_report);
        fake::install();
        RemoveDirectoryA(ini.c_str());
        EXPECT_NE(report.find(c.expected), std::string::npos) << c.what << ":\n" << report;
        EXPECT_EQ(report.find("Geschrieben"), std::string::npos) << c.what << ":\n" << report;
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(window, id_apply_elevate)) != 0, c.elevate) << c.what;
        EXPECT_EQ(read_file(ini), c.content.empty() ? "<none>" : c.content) << c.what;
        EXPECT_FALSE(exists(bak)) << c.what << ": no backup of a file not written";
        EXPECT_FALSE(exists(ini + ".neu")) << c.what;
    }
}

TEST_F(check_window_test, a_write_that_fails_half_way_leaves_the_file_and_its_backup)
{
    const std::string ini = driver_folder + "\\comZendro.INI", bak = ini + ".bak";
    const std::string original = "; vom Hausmeister\r\n[Port]\r\nName=COM1\r\n[Konfiguration]\r\nSlave=1\r\n";
    struct fault {
        const char* what;
        int* count;           /* the fake's call count to arm */
        const char* expected;
        bool windows_error;   /* the message carries the failed call's own error */
    };
    const fault faults[] = {
        {"short write", &fake::short_write, "Die neue Datei ließ sich nicht ganz schreiben: Windows nahm nur ", false},
        {"disk full", &fake::failed_write, "Die neue Datei ließ sich nicht schreiben. Windows meldet: ", true},
        {"stick pulled before the flush", &fake::failed_flush,
         "Die neue Datei ließ sich nicht auf den Datenträger bringen. Windows meldet: ", true},
        {"replacing refused", &fake::failed_move,
         "Die neue Datei ließ sich nicht an die Stelle von C:\\karvi_test\\comZendro.INI setzen. Windows meldet: ", true},
    };
    for (const auto& f : faults) {
        write_ini(test_driver_directory, original);
        DeleteFileA(bak.c_str());
        select_page(page_apply);

        /* the first write: the backup goes out first, then the file itself
           fails */
        *f.count = 2;
        SetWindowTextA(GetDlgItem(window, id_apply_port), "COM5");
        click(id_apply_write);
        std::string report = control_text(id_apply_report);
        EXPECT_NE(report.find(std::string("Nicht geschrieben: C:\\karvi_test\\comZendro.INI\r\n") + f.expected),
                  std::string::npos)
            << f.what << "\n" << report;
        EXPECT_NE(report.find("Die alte Datei ist unverändert."), std::string::npos) << f.what << "\n" << report;
        EXPECT_EQ(report.find("Windows meldet") != std::string::npos, f.windows_error)
            << f.what << ": only the failed call's own error\n" << report;
        EXPECT_EQ(read_file(ini), original) << f.what;
        EXPECT_EQ(read_file(bak), original) << f.what;
        EXPECT_FALSE(exists(ini + ".neu")) << f.what;

        /* a write that works, then one that fails: the backup still holds
           the file as it was before the first write */
        fake::install();
        click(id_apply_write);
        report = control_text(id_apply_report);
        ASSERT_NE(report.find("Geschrieben"), std::string::npos) << f.what << "\n" << report;
        EXPECT_NE(report.find("Die Sicherung C:\\karvi_test\\comZendro.INI.bak ist von früher und bleibt, wie sie ist"),
                  std::string::npos)
            << f.what << "\n" << report;
        const std::string first = read_file(ini);
        *f.count = 1;
        SetWindowTextA(GetDlgItem(window, id_apply_port), "COM7");
        click(id_apply_write);
        fake::install();
        EXPECT_NE(control_text(id_apply_report).find(f.expected), std::string::npos) << f.what;
        EXPECT_EQ(read_file(ini), first) << f.what;
        EXPECT_EQ(read_file(bak), original) << f.what;
        EXPECT_FALSE(exists(ini + ".neu")) << f.what;
    }
}

TEST_F(check_window_test, a_file_the_driver_reads_otherwise_is_put_back)
{
    const std::string ini = driver_folder + "\\comZendro.INI";
    const std::string original = "[Port]\r\nName=COM3\r\n";
    write_ini(test_driver_directory, original);
    select_page(page_apply);
    SetWindowTextA(GetDlgItem(window, id_apply_port), "COM5");
    fake::reader_sees_defaults = true;   /* as if the reader saw another file than the rewrite */
    click(id_apply_write);
    fake::reader_sees_defaults = false;
    const std::string report = control_text(id_apply_report);
    EXPECT_NE(report.find("Nicht übernommen: C:\\karvi_test\\comZendro.INI\r\nNach dem Schreiben liest der Treiber aus "
                          "der Datei COM1 ohne Erweiterungs-Interface, gemeint war COM5 ohne Erweiterungs-Interface. Die "
                          "alte Datei ist deshalb wieder an ihrem Platz."),
              std::string::npos)
        << report;
    EXPECT_EQ(read_file(ini), original);

    /* where there was no file, none is left */
    remove_ini(test_driver_directory);
    fake::reader_sees_defaults = true;
    click(id_apply_write);
    fake::reader_sees_defaults = false;
    EXPECT_NE(control_text(id_apply_report).find("Die neue Datei ist deshalb wieder gelöscht."), std::string::npos)
        << control_text(id_apply_report);
    EXPECT_FALSE(exists(ini));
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

TEST_F(check_window_test, usb_page_finds_the_hosts_copy_and_flags_the_others)
{
    /* a host program folder with the practice box's library in it */
    const std::string host = "C:\\karvi_host_test";
    CreateDirectoryA(host.c_str(), nullptr);
    write_ini(host.c_str(), "");   /* any file will do as the host's program */
    MoveFileExA((host + "\\comZendro.INI").c_str(), (host + "\\Karvi.exe").c_str(), MOVEFILE_REPLACE_EXISTING);
    CopyFileA(program_file("practice_box.dll").c_str(), (host + "\\Zendro40.DLL").c_str(), FALSE);
    HKEY key;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KARVI\\Interface-Pruefung", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                    nullptr);
    const std::string program = host + "\\Karvi.exe";
    RegSetValueExA(key, "KarviProgramm", 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                   static_cast<DWORD>(program.size() + 1));
    RegCloseKey(key);

    select_page(page_usb);
    click(id_usb_check);
    const std::string t = control_text(id_usb_report);
    DeleteFileA((host + "\\Zendro40.DLL").c_str());
    DeleteFileA(program.c_str());
    RemoveDirectoryA(host.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KARVI\\Interface-Pruefung");

    EXPECT_NE(t.find("Karvi-Programm: C:\\karvi_host_test\\Karvi.exe"), std::string::npos) << t;
    EXPECT_NE(t.find("1. Programmordner von Karvi: C:\\karvi_host_test\r\n   da, eine 32-Bit-DLL: Karvi kann sie "
                     "laden; das ist die Übungsbox, kein USB-Interface\r\n   Diese Kopie lädt Karvi."),
              std::string::npos) << t;
    /* the simulated Zendro40.DLL beside this test program is one only the
       check program would find */
    EXPECT_NE(t.find("Achtung: Ordner dieses Prüfprogramms"), std::string::npos) << t;
    EXPECT_NE(t.find("Diese Kopie fände nur das Prüfprogramm"), std::string::npos) << t;
    EXPECT_NE(t.find("Karvi lädt die Übungsbox"), std::string::npos) << t;
}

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
    select_page(page_search);
    click(id_search_start);
    select_page(page_install);
    click(id_install_start);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(window, id_install_ini)));
    EXPECT_EQ(control_text(id_install_ini), "comZendro.INI für COM5 anlegen");
    click(id_install_ini);
    EXPECT_EQ(read_file(driver_folder + "\\comZendro.INI"), "[Port]\r\nName=COM5\r\n\r\n[Konfiguration]\r\nSlave=2\r\n");
}

}
