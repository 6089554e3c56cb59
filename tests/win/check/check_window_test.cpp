// The check window's frame: every way out of the Live page switches
// everything off (Escape, „Alles aus“, another page, the session's end, the
// window closing), and every DLL the program loads comes from the system
// folder or by its full path.
#include "check_window_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "import_patch.h"
#include "sim_client.h"

namespace check_window_testing {
namespace {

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

/* every DLL the program loads, as its imports of LoadLibrary see it */
struct dll_load {
    std::string name;
    DWORD flags;
};
std::vector<dll_load> dll_loads;
typedef HMODULE(WINAPI* load_library_fn)(LPCSTR);
typedef HMODULE(WINAPI* load_library_ex_fn)(LPCSTR, HANDLE, DWORD);
load_library_fn real_load_library;
load_library_ex_fn real_load_library_ex;
HMODULE WINAPI recorded_load_library(LPCSTR name)
{
    dll_loads.push_back({name ? name : "", 0});
    return real_load_library(name);
}
HMODULE WINAPI recorded_load_library_ex(LPCSTR name, HANDLE file, DWORD flags)
{
    dll_loads.push_back({name ? name : "", flags});
    return real_load_library_ex(name, file, flags);
}

/* Windows would take a DLL named bare from the program's folder first: a
   system DLL comes from the system folder, our drivers by their full path
   with their own folder searched for what they import */
TEST_F(check_window_test, dlls_come_from_the_system_folder_or_by_their_full_path)
{
    HMODULE self = GetModuleHandleA(nullptr);
    real_load_library = reinterpret_cast<load_library_fn>(
        patch_import(self, "kernel32.dll", "LoadLibraryA", reinterpret_cast<void*>(recorded_load_library)));
    real_load_library_ex = reinterpret_cast<load_library_ex_fn>(
        patch_import(self, "kernel32.dll", "LoadLibraryExA", reinterpret_cast<void*>(recorded_load_library_ex)));
    ASSERT_NE(real_load_library_ex, nullptr);

    /* the USB page reads the version resource of the copy beside this
       program; the Live page loads the serial driver */
    select_page(page_usb);
    click(id_usb_check);
    EXPECT_NE(control_text(id_usb_report).find("Achtung: Ordner dieses Prüfprogramms"), std::string::npos);
    connect_live();
    select_page(page_settings);

    patch_import(self, "kernel32.dll", "LoadLibraryExA", reinterpret_cast<void*>(real_load_library_ex));
    if (real_load_library)
        patch_import(self, "kernel32.dll", "LoadLibraryA", reinterpret_cast<void*>(real_load_library));
    bool version = false, driver = false;
    for (const auto& l : dll_loads) {
        const bool full_path = l.name.size() > 3 && l.name[1] == ':' && l.name[2] == '\\';
        if (lstrcmpiA(l.name.c_str(), "version.dll") == 0) {
            version = true;
            EXPECT_EQ(l.flags, static_cast<DWORD>(LOAD_LIBRARY_SEARCH_SYSTEM32));
        } else if (l.name == driver_folder + "\\comZendro.dll") {
            driver = true;
            EXPECT_EQ(l.flags, static_cast<DWORD>(LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
        } else {
            EXPECT_TRUE(full_path || (l.flags & LOAD_LIBRARY_SEARCH_SYSTEM32)) << l.name << " flags " << l.flags;
        }
    }
    EXPECT_TRUE(version) << "the version resources were read without VERSION.dll";
    EXPECT_TRUE(driver);
}

}
}
