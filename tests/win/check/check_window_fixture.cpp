// The check window tests' fixture (check_window_fixture.h): each test
// gets the box simulator reset, comZendro.INI for COM5 without an
// extension box, both drivers in the driver folder and a fresh window on
// the Einstellungen page; afterwards the window is closed, every fake
// undone and the shared prefix left as it was.
#include "check_window_fixture.h"

#include <commctrl.h>

#include <cstdlib>

#include "import_patch.h"
#include "program_folder.h"
#include "sim_client.h"
#include "write_folder.h"

namespace check_window_testing {

std::string read_file(const std::string& path)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return "<none>";
    std::string content;
    char buffer[4096];
    DWORD n;
    // At the end of the file ReadFile succeeds with n = 0, which ends the loop; a read error ends
    // it as well and leaves the bytes read so far.
    while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0)
        content.append(buffer, n);
    CloseHandle(f);
    return content;
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string utf16_le(const std::string& ascii)
{
    // The high byte is zero for ASCII only: "A" becomes FF FE 41 00.
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// A failed ASSERT here skips the test's body, but gtest still calls TearDown, which therefore
// checks the window and the saved import for null.
void check_window_test::SetUp()
{
    boxes.answer = IDYES;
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
    ASSERT_NE(fake::real_token_information, nullptr);
    take_handed_folder(L"check_window_test.exe");   /* no folder handed over */
    ASSERT_TRUE(sim_open("COM6")) << "box simulator not reachable on COM6";
    ASSERT_TRUE(sim_reset());
    use_port("COM5", "1");
    fake_device_names.clear();
    // patch_import hands back the function that was there before. TearDown must put it back, or
    // the next test would save the fake as the real one.
    real_query_dos_device = reinterpret_cast<query_dos_device_fn>(patch_import(
        GetModuleHandleA(nullptr), "kernel32.dll", "QueryDosDeviceA", reinterpret_cast<void*>(fake_query_dos_device)));
    ASSERT_NE(real_query_dos_device, nullptr);
    for (const char* dll : {"comZendro.dll", "usbZendro40.dll"})
        CopyFileA(program_file(dll).c_str(), (driver_folder + "\\" + dll).c_str(), FALSE);
    // An existing .bak is never replaced by a write, so one left from before would pass for this
    // test's backup.
    DeleteFileA((driver_folder + "\\comZendro.INI.bak").c_str());
    window = create_check_window(GetModuleHandleA(nullptr), page_settings, false);
    ASSERT_NE(window, nullptr);
}

void check_window_test::TearDown()
{
    // First of all, so that an open still waiting at the gate can return; the event is a
    // manual-reset one and stays set for every waiter.
    if (blocking)
        SetEvent(blocking->gate);
    // A test may have closed the window itself.
    if (window && IsWindow(window))
        SendMessageA(window, WM_CLOSE, 0, 0);
    while (check_run_once(0)) {
    }
    // Not cleared here, so once set, later tests put the same functions in again.
    if (real_create_file) {
        patch_import(GetModuleHandleA(nullptr), "kernel32.dll", "CreateFileA", reinterpret_cast<void*>(real_create_file));
        patch_import(GetModuleHandleA(nullptr), "kernel32.dll", "CloseHandle",
                     reinterpret_cast<void*>(real_close_handle));
    }
    if (real_query_dos_device)
        patch_import(GetModuleHandleA(nullptr), "kernel32.dll", "QueryDosDeviceA",
                     reinterpret_cast<void*>(real_query_dos_device));
    sim_fault("none");
    fake::install();   /* every fake off */
    take_handed_folder(L"check_window_test.exe");
    /* leave the shared prefix as it was */
    write_serial_ports(wine_ports);
    for (const char* file : {"comZendro.dll", "usbZendro40.dll", "comZendro.INI", "comZendro.INI.bak", "comZendro.INI.neu"})
        DeleteFileA((driver_folder + "\\" + file).c_str());
    // Removes an empty folder only, hence after the files.
    RemoveDirectoryA(driver_folder.c_str());
    delete_driver_value();
}

// Compares just the beginning, so details may follow the word. A second search relies on the click
// having replaced the former text.
bool check_window_test::search_ended()
{
    const std::string t = control_text(id_search_progress);
    return t.compare(0, 6, "Fertig") == 0 || t.compare(0, 11, "Abgebrochen") == 0;
}

/* Suchen, and the program's message loop until the search has ended */
std::string check_window_test::search()
{
    select_page(page_search);
    click(id_search_start);
    EXPECT_TRUE(run_until([&] { return search_ended(); })) << control_text(id_search_progress);
    return control_text(id_search_report);
}

void check_window_test::choose_found(int index)
{
    HWND choice = GetDlgItem(window, id_search_choice);
    // CB_SETCURSEL sends the parent no CBN_SELCHANGE, so the next line sends it by hand.
    SendMessageA(choice, CB_SETCURSEL, index, 0);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(id_search_choice, CBN_SELCHANGE), reinterpret_cast<LPARAM>(choice));
}

/* run the program's own message loop until done() or 10 s */
bool check_window_test::run_until(const std::function<bool()>& done)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        if (GetTickCount() - start > 10000 || !check_run_once(5))
            return false;
    }
    return true;
}

// "Runde 12" gives 12; any other text counts as round 0.
long check_window_test::round_number()
{
    const std::string t = control_text(id_live_rate);
    return t.compare(0, 6, "Runde ") == 0 ? std::atol(t.c_str() + 6) : 0;
}

/* two whole rounds of readings after this moment */
bool check_window_test::next_rounds()
{
    // The round under way may have begun earlier, so one more is not enough: from 7 it waits for
    // 9.
    const long now = round_number();
    return run_until([&] { return round_number() >= now + 2; });
}

// A failed ASSERT leaves only this function; the calling test goes on.
void check_window_test::connect_live()
{
    select_page(page_live);
    ASSERT_EQ(current_page(), page_live);
    click(id_live_connect);
    ASSERT_NE(control_text(id_live_status).find("erfolgreich geladen"), std::string::npos)
        << control_text(id_live_status);
    ASSERT_TRUE(next_rounds());
}

std::string check_window_test::settings_text()
{
    click(id_settings_read);
    return control_text(id_settings_report);
}

}
