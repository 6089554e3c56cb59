// The Suchen page's Linux part under Wine, with a device folder of the
// test's own (KARVI_GERAETE_ORDNER, in the prefix copy): by-id links and
// ttyUSB names leading to the box simulator's line, another adapter that
// no COM name leads to, a Ports value whose device is gone. The list
// shows each device with its COM names and what the search found there;
// the offer writes the Ports value by the stable name with the first free
// number; Linux' refusal of a device is named; on Windows (no
// wine_get_version, patched at the program's import of GetProcAddress)
// none of it shows. Wine cannot make a Linux link itself, so the links
// are made by /bin/sh, which Wine starts like a Windows program.
#include "check_window_fixture.h"

#include <string>

#include "import_patch.h"
#include "page_search_linux.h"
#include "sim_client.h"

namespace check_window_testing {
namespace {

std::string environment(const char* name)
{
    char value[MAX_PATH] = "";
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value) : std::string();
}

std::string windows_path(const std::string& unix_path)
{
    std::string p = "Z:" + unix_path;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

/* runs a shell script (no double quotes in it) and waits until it has
   ended: Wine hands back no handle to wait on for a Linux program */
bool run_shell(const std::string& script)
{
    const std::string marker = environment("WINEPREFIX") + "/shell_done";
    DeleteFileA(windows_path(marker).c_str());
    std::string command = "Z:\\bin\\sh -c \"" + script + " ; touch " + marker + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const DWORD start = GetTickCount();
    while (!exists(windows_path(marker))) {
        if (GetTickCount() - start > 10000)
            return false;
        Sleep(5);
    }
    return true;
}

const char* const box_by_id = "usb-Zendro_Interface_A1B2-if00-port0";
const char* const other_by_id = "usb-1a86_USB_Serial-if00-port0";

bool get_proc_hides_wine = false;
decltype(&GetProcAddress) real_get_proc = nullptr;
FARPROC WINAPI windows_get_proc(HMODULE module, LPCSTR name)
{
    if (get_proc_hides_wine && reinterpret_cast<ULONG_PTR>(name) > 0xFFFF && strcmp(name, "wine_get_version") == 0)
        return nullptr;
    return real_get_proc(module, name);
}

bool refuse_com5 = false;
create_file_fn real_open = nullptr;
HANDLE WINAPI refusing_open(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD how,
                            DWORD flags, HANDLE model)
{
    if (refuse_com5 && lstrcmpiA(name, "\\\\.\\COM5") == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return real_open(name, access, share, security, how, flags, model);
}

class search_linux_test : public check_window_test {
public:
    std::string prefix = environment("WINEPREFIX");
    std::string folder = prefix + "/geraete";

    /* on Windows: set before the window is made */
    virtual bool windows() const { return false; }

    void SetUp() override
    {
        ASSERT_FALSE(prefix.empty());
        /* the line a test's links lead to is made now, long after the
           control channel's: two ptys made within one tick of the clock
           carry the same times, and the listing could not tell them apart */
        ASSERT_TRUE(sim_open("COM6"));
        ASSERT_TRUE(sim_hangup());
        ASSERT_TRUE(sim_line_up());
        ASSERT_TRUE(run_shell("rm -rf " + folder + " && mkdir -p " + folder + "/serial/by-id && echo x > " + prefix +
                              "/other_adapter"));
        SetEnvironmentVariableA("KARVI_GERAETE_ORDNER", folder.c_str());
        if (!real_get_proc)
            real_get_proc = reinterpret_cast<decltype(&GetProcAddress)>(patch_import(
                GetModuleHandleA(nullptr), "kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(windows_get_proc)));
        ASSERT_NE(real_get_proc, nullptr);
        get_proc_hides_wine = windows();
        if (!real_open)
            real_open = reinterpret_cast<create_file_fn>(patch_import(
                GetModuleHandleA(nullptr), "kernel32.dll", "CreateFileA", reinterpret_cast<void*>(refusing_open)));
        ASSERT_NE(real_open, nullptr);
        refuse_com5 = false;
        check_window_test::SetUp();
    }

    void TearDown() override
    {
        check_window_test::TearDown();
        get_proc_hides_wine = false;
        refuse_com5 = false;
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wine\\Ports", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            for (const char* name : {"COM9", "COM10", "COM11"})
                RegDeleteValueA(key, name);
            RegCloseKey(key);
        }
        SetEnvironmentVariableA("KARVI_GERAETE_ORDNER", nullptr);
    }

    /* the box's adapter as udev names it, and another one that no COM name
       leads to */
    void plug_adapters()
    {
        ASSERT_TRUE(run_shell("ln -s " + prefix + "/ports/com5 " + folder + "/ttyUSB0 && ln -s ../../ttyUSB0 " +
                              folder + "/serial/by-id/" + box_by_id + " && ln -s " + prefix + "/other_adapter " +
                              folder + "/ttyUSB1 && ln -s ../../ttyUSB1 " + folder + "/serial/by-id/" + other_by_id));
    }

    std::string ports_value(const char* name)
    {
        char data[MAX_PATH] = "";
        DWORD size = sizeof data;
        if (RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Wine\\Ports", name, RRF_RT_REG_SZ, nullptr, data, &size) !=
            ERROR_SUCCESS)
            return "<none>";
        return data;
    }

    void set_ports_value(const char* name, const std::string& value)
    {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wine\\Ports", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    }
};

class search_on_windows_test : public search_linux_test {
    bool windows() const override { return true; }
};

void expect_in(const std::string& text, const std::string& part)
{
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n---\n" << text;
}

TEST_F(search_linux_test, each_device_shows_with_its_com_names_and_the_offer_names_the_other_by_its_stable_name)
{
    plug_adapters();
    set_serial_ports({"COM5", "COM7"});
    const std::string t = search();
    const std::string box = folder + "/serial/by-id/" + box_by_id;
    const std::string other = folder + "/serial/by-id/" + other_by_id;
    expect_in(t, "Serielle Geräte unter Linux (in " + folder + ": serial/by-id, serial/by-path, ttyUSB*, ttyACM*):");
    expect_in(t, "  " + box + "\r\n      auch: " + folder + "/ttyUSB0\r\n"
                 "      COM-Name COM5: hier antwortet das Interface.\r\n"
                 "      COM-Name COM7: hier antwortet das Interface.\r\n");
    expect_in(t, "  " + other + "\r\n      auch: " + folder + "/ttyUSB1\r\n      kein COM-Name: Karvi kann dieses "
                 "Gerät nicht öffnen. Oben „Festen COM-Namen geben“.\r\n");
    expect_in(t, "Karvi, dieses Programm und jedes andere Wine-Programm müssen vorher geschlossen sein.");
    EXPECT_EQ(t.find("COM6"), std::string::npos) << "the control channel is no device of the folder\n" << t;

    /* COM5 to COM8 are the rig's, in Ports, dosdevices and SERIALCOMM: 9 is free */
    HWND choice = GetDlgItem(window, id_search_linux_choice);
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(IsWindowEnabled(choice));
    ASSERT_EQ(SendMessageA(choice, CB_GETCOUNT, 0, 0), 1);
    char entry[512] = "";
    SendMessageA(choice, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::string(entry), "COM9 für " + other);

    click(id_search_linux_give);
    EXPECT_EQ(ports_value("COM9"), other);
    const std::string after = control_text(id_search_report);
    expect_in(after, "Eingetragen: COM9 = " + other + " (HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports). Wine sieht das "
                     "erst, wenn kein Wine-Programm mehr läuft: schließen Sie Karvi, dieses Programm und jedes andere "
                     "Wine-Programm.");
    expect_in(after, "Von da an behält der Adapter COM9, in welcher USB-Buchse er auch steckt.");
    expect_in(after, "  " + other + "\r\n      auch: " + folder + "/ttyUSB1\r\n      COM-Name COM9: steht in Wines "
                     "Registry, gilt aber erst, wenn Wine neu startet");
    EXPECT_EQ(SendMessageA(choice, CB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, id_search_linux_give)));
}

TEST_F(search_linux_test, a_com_name_whose_device_is_gone_is_shown_and_the_next_free_number_offered)
{
    plug_adapters();
    /* the other adapter had COM9 as ttyUSB3, and came back as ttyUSB1 */
    set_ports_value("COM9", folder + "/ttyUSB3");
    const std::string t = search();
    expect_in(t, "  COM9 zeigt auf " + folder + "/ttyUSB3, das es nicht mehr gibt: der Adapter ist abgezogen oder "
                 "kam unter einem anderen Namen zurück.");
    char entry[512] = "";
    SendMessageA(GetDlgItem(window, id_search_linux_choice), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::string(entry), "COM10 für " + folder + "/serial/by-id/" + other_by_id);
}

TEST_F(search_linux_test, a_folder_wine_cannot_list_is_said_so)
{
    SetEnvironmentVariableA("KARVI_GERAETE_ORDNER", (folder + "/nicht_da").c_str());
    const std::string t = search();
    expect_in(t, "Die seriellen Geräte von Linux lassen sich nicht auflisten: Wine findet den Ordner " + folder +
                 "/nicht_da nicht oder darf ihn nicht lesen.");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, id_search_linux_give)));
}

TEST_F(search_linux_test, an_open_refused_under_wine_names_the_group_dialout)
{
    set_serial_ports({"COM5"});
    refuse_com5 = true;
    const std::string t = search();
    expect_in(t, "COM5: Zugriff verweigert.");
    expect_in(t, "Unter Linux heißt das meist: Ihr Linux-Benutzer darf den Adapter nicht öffnen, weil er nicht in "
                 "der Gruppe dialout ist. Abhilfe im Terminal: sudo adduser $USER dialout, dann ab- und wieder "
                 "anmelden.");
}

TEST_F(search_on_windows_test, nothing_of_it_shows_on_windows)
{
    plug_adapters();
    set_serial_ports({"COM5"});
    refuse_com5 = true;
    const std::string t = search();
    expect_in(t, "COM5: Zugriff verweigert.");
    EXPECT_EQ(t.find("Linux"), std::string::npos) << t;
    EXPECT_EQ(t.find("dialout"), std::string::npos) << t;
    EXPECT_EQ(GetDlgItem(window, id_search_linux_give), nullptr);
    EXPECT_EQ(GetDlgItem(window, id_search_linux_choice), nullptr);
}

}
}
