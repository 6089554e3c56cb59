/*
 * The setup's wizard as a teacher clicks through it, driven by its
 * messages under Wine's null graphics driver: the target page's words on
 * where the folder came from, the question about an earlier install in
 * another folder, the install, the finish page's tick box, and the check
 * program it starts on its search page.
 */
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "run_program.h"

#include <commctrl.h>

#include "host_setup.h"
#include "program_folder.h"
#include "wizard_drive.h"

namespace {

const std::string folder = "C:\\Schule\\Karvi Treiber";

struct window_search {
    std::string title;
    HWND found;
};

BOOL CALLBACK take_titled(HWND window, LPARAM data)
{
    window_search* s = reinterpret_cast<window_search*>(data);
    /* a program's window is findable by its title from CreateWindowEx on,
       before its controls are made and its page chosen; it is shown once
       it is ready, so only a visible one counts */
    if (IsWindowVisible(window) && wizard::text_of(window) == s->title) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND wait_for_window(const std::string& title)
{
    for (int waited = 0; waited < 30000; waited += 50) {
        window_search s = {title, nullptr};
        EnumWindows(take_titled, reinterpret_cast<LPARAM>(&s));
        if (s.found)
            return s.found;
        Sleep(50);
    }
    return nullptr;
}

std::string read_log()
{
    std::string content;
    HANDLE f = CreateFileA("C:\\ProgramData\\Karvi-Treiber\\setup.log", GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    char buffer[4096];
    DWORD n = 0;
    while (f != INVALID_HANDLE_VALUE && ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0)
        content.append(buffer, n);
    if (f != INVALID_HANDLE_VALUE)
        CloseHandle(f);
    return content;
}

int run_silently(const std::string& arguments)
{
    return run_program(program_file(SETUP_NEW), arguments);
}

bool there(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class wizard_test : public testing::Test {
protected:
    wizard w;
    void TearDown() override { w.end(); }
};

TEST_F(wizard_test, a_teacher_clicks_through_and_the_check_program_opens_on_its_search_page)
{
    CreateDirectoryA("C:\\Schule", nullptr);
    set_driver_directory(folder.c_str());
    ASSERT_TRUE(w.start(program_file(SETUP_NEW), ""));
    EXPECT_TRUE(w.wait_for_text("Karvi-Treiber 1.0.0")) << w.page_texts();
    ASSERT_TRUE(w.next());   // the licence
    ASSERT_TRUE(w.next());   // the components
    ASSERT_TRUE(w.next());   // the target folder
    EXPECT_TRUE(w.wait_for_text("so ist es f\xFCr Sie eingestellt (LOGOTreiber")) << w.page_texts();
    ASSERT_TRUE(w.next());   // the port page
    ASSERT_TRUE(w.wait_for_text("Interface suchen")) << w.page_texts();
    ASSERT_TRUE(w.next());   // the port left as it is; installing (the practice box's page is left out: not chosen)
    /* by its words: „Weiter“ can still look enabled as the page appears */
    ASSERT_TRUE(w.wait_for_text("erfolgreich abgeschlossen")) << w.page_texts();
    ASSERT_TRUE(w.wait_for_next());
    ASSERT_TRUE(w.next());   // finish
    const HWND run = w.wait_for_text("Interface-Pr\xFC" "fung jetzt starten");
    ASSERT_TRUE(run) << w.page_texts();
    ASSERT_TRUE(w.next());   // "Fertig stellen", the box left as it is: ticked
    ASSERT_TRUE(w.ended(20000));
    DWORD code = 1;
    GetExitCodeProcess(w.process.hProcess, &code);
    EXPECT_EQ(code, 0u) << read_log();
    EXPECT_NE(GetFileAttributesA((folder + "\\comZendro.dll").c_str()), INVALID_FILE_ATTRIBUTES);

    const HWND check = wait_for_window("Interface-Pr\xFC" "fung");
    ASSERT_TRUE(check) << "the check program did not open";
    const HWND tabs = FindWindowExA(check, nullptr, WC_TABCONTROLA, nullptr);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1) << "the search page";
    PostMessageA(check, WM_CLOSE, 0, 0);
}

TEST_F(wizard_test, without_a_driver_value_the_target_page_says_karvi_must_be_set_to_the_folder)
{
    delete_driver_value();
    ASSERT_TRUE(w.start(program_file(SETUP_NEW), ""));
    ASSERT_TRUE(w.next());
    ASSERT_TRUE(w.next());
    ASSERT_TRUE(w.next());
    EXPECT_TRUE(w.wait_for_text("LOGOTreiber fehlt")) << w.page_texts();
    EXPECT_TRUE(w.wait_for_text("muss Karvi danach auf diesen Ordner")) << w.page_texts();
}

// the target page: another folder than LOGOTreiber's is warned about,
// "Abbrechen" there stays on the page, "OK" installs there
TEST_F(wizard_test, a_folder_other_than_the_users_is_warned_about)
{
    CreateDirectoryA("C:\\Schule", nullptr);
    set_driver_directory(folder.c_str());
    const std::string other = "C:\\Schule\\Anderswo";
    ASSERT_TRUE(w.start(program_file(SETUP_NEW), ""));
    ASSERT_TRUE(w.next());
    ASSERT_TRUE(w.next());
    ASSERT_TRUE(w.next());
    ASSERT_TRUE(w.wait_for_text("so ist es f\xFCr Sie eingestellt"));
    const HWND edit = FindWindowExA(w.page(), nullptr, "Edit", nullptr);
    ASSERT_TRUE(edit);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(other.c_str()));
    const HWND target_page = w.page();
    wizard::press(w.window, 1);
    HWND box = w.wait_for_message_box("Karvi findet die Treiber dort nicht");
    ASSERT_TRUE(box);
    EXPECT_TRUE(wizard::find_text(box, folder)) << "names the folder Karvi looks in";
    wizard::press(box, IDCANCEL);
    Sleep(300);
    EXPECT_EQ(w.page(), target_page) << "still on the target page";
    wizard::press(w.window, 1);
    box = w.wait_for_message_box("Karvi findet die Treiber dort nicht");
    ASSERT_TRUE(box);
    wizard::press(box, IDOK);
    ASSERT_TRUE(w.wait_for_text("Interface suchen")) << w.page_texts();
    ASSERT_TRUE(w.next());   // the port, left as it is
    ASSERT_TRUE(w.wait_for_text("erfolgreich abgeschlossen")) << w.page_texts();
    EXPECT_NE(GetFileAttributesA((other + "\\comZendro.dll").c_str()), INVALID_FILE_ATTRIBUTES);
}

// An earlier install in LOGOTreiber's folder, and the teacher picks
// another one: after the warning about LOGOTreiber, the wizard names the
// old folder and asks whether our drivers go from it; "Ja" removes them
// (comZendro.INI stays), and the one entry names the new folder.
TEST_F(wizard_test, installing_elsewhere_asks_about_the_old_folder_and_ja_removes_our_files_there)
{
    CreateDirectoryA("C:\\Schule", nullptr);
    set_driver_directory(folder.c_str());
    ASSERT_EQ(run_silently("/S"), 0) << read_log();
    const std::string other = "C:\\Schule\\Anderswo";
    ASSERT_TRUE(w.start(program_file(SETUP_NEW), ""));
    ASSERT_TRUE(w.next());
    ASSERT_TRUE(w.next());
    ASSERT_TRUE(w.next());
    ASSERT_TRUE(w.wait_for_text("so ist es f\xFCr Sie eingestellt"));
    const HWND edit = FindWindowExA(w.page(), nullptr, "Edit", nullptr);
    ASSERT_TRUE(edit);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(other.c_str()));
    wizard::press(w.window, 1);
    HWND box = w.wait_for_message_box("Karvi findet die Treiber dort nicht");
    ASSERT_TRUE(box);
    wizard::press(box, IDOK);
    box = w.wait_for_message_box("Die Karvi-Treiber sind schon in " + folder + " installiert.");
    ASSERT_TRUE(box) << read_log();
    EXPECT_TRUE(wizard::find_text(box, "Sollen die Treiber aus " + folder + " entfernt werden?")) << wizard::text_of(box);
    EXPECT_TRUE(wizard::find_text(box, "comZendro.INI bleibt dort in jedem Fall."));
    wizard::press(box, IDYES);
    ASSERT_TRUE(w.wait_for_text("Interface suchen")) << w.page_texts();
    ASSERT_TRUE(w.next());   // the port page: the port left as it is
    ASSERT_TRUE(w.wait_for_text("erfolgreich abgeschlossen")) << w.page_texts();
    EXPECT_TRUE(there(other + "\\comZendro.dll"));
    EXPECT_FALSE(there(folder + "\\comZendro.dll")) << read_log();
    EXPECT_FALSE(there(folder + "\\karvi_treiber_entfernen.exe"));
    EXPECT_TRUE(there(folder + "\\comZendro.INI")) << "the school's settings stay";
}

// Karvi holding a driver: "Bitte Karvi schließen", nothing changed, and
// "Wiederholen" once it is closed installs
TEST_F(wizard_test, a_driver_in_use_asks_to_close_karvi_and_a_retry_installs)
{
    CreateDirectoryA("C:\\Schule", nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    set_driver_directory(folder.c_str());
    const std::string driver = folder + "\\usbZendro40.dll";
    HANDLE f = CreateFileA(driver.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(f, "alt", 3, &n, nullptr);   // held, as a running host holds it
    ASSERT_TRUE(w.start(program_file(SETUP_NEW), ""));
    for (int page = 0; page < 5; ++page)   // to the port page, and on
        ASSERT_TRUE(w.next());
    const HWND box = w.wait_for_message_box("Bitte Karvi schlie\xDF" "en.");
    ASSERT_TRUE(box);
    EXPECT_EQ(GetFileAttributesA((folder + "\\comZendro.dll").c_str()), INVALID_FILE_ATTRIBUTES)
        << "nothing installed while a file is in use";
    CloseHandle(f);
    wizard::press(box, IDRETRY);
    ASSERT_TRUE(w.wait_for_text("erfolgreich abgeschlossen")) << w.page_texts();
    EXPECT_NE(GetFileAttributesA((folder + "\\comZendro.dll").c_str()), INVALID_FILE_ATTRIBUTES);
}

}

// ---------------------------------------------------------------- the uninstaller
// Run from the entry's UninstallString with a window, as a teacher does
// from "Apps": Karvi holding a driver gets „Bitte Karvi schließen“ as
// often as "Wiederholen" is pressed while it holds it, and everything is
// removed once it has let go; "Abbrechen" removes nothing.
namespace {

const char in_use_text[] = "Bitte Karvi schlie\xDF" "en.";

}

class uninstall_wizard_test : public wizard_test {
protected:
    HANDLE held = INVALID_HANDLE_VALUE;
    void SetUp() override
    {
        CreateDirectoryA("C:\\Schule", nullptr);
        set_driver_directory(folder.c_str());
        ASSERT_EQ(run_silently("/S"), 0) << read_log();
        // held, as a running host holds it
        held = CreateFileA((folder + "\\usbZendro40.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(w.start(folder + "\\karvi_treiber_entfernen.exe", "_?=" + folder));
        ASSERT_TRUE(w.next()) << "the confirm page's button";
    }
    void TearDown() override
    {
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        wizard_test::TearDown();
    }
    /* the box, once the one before it is gone */
    HWND next_box(HWND before)
    {
        for (int waited = 0; before && IsWindow(before) && waited < 10000; waited += 20)
            Sleep(20);
        return w.wait_for_message_box(in_use_text);
    }
};

TEST_F(uninstall_wizard_test, wiederholen_asks_again_while_karvi_holds_a_driver_and_then_removes_everything)
{
    HWND box = next_box(nullptr);
    ASSERT_TRUE(box) << read_log();
    EXPECT_TRUE(wizard::find_text(box, "Es wurde nichts entfernt.")) << wizard::text_of(box);
    wizard::press(box, IDRETRY);
    box = next_box(box);
    ASSERT_TRUE(box) << "asked again, not ended: " << read_log();
    EXPECT_TRUE(there(folder + "\\comZendro.dll")) << "nothing removed while a driver is held";
    CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
    wizard::press(box, IDRETRY);
    ASSERT_TRUE(w.wait_for_next()) << read_log();   // "Schließen", once it is done
    ASSERT_TRUE(w.next());
    ASSERT_TRUE(w.ended(20000));
    DWORD code = 1;
    GetExitCodeProcess(w.process.hProcess, &code);
    EXPECT_EQ(code, 0u) << read_log();
    for (const char* name : {"comZendro.dll", "usbZendro40.dll", "interface_pruefung.exe", "host_console.exe",
                             "LIESMICH.txt", "README.txt", "LICENSE.txt", "pruefen_seriell.txt", "pruefen_usb.txt"})
        EXPECT_FALSE(there(folder + "\\" + name)) << name;
    EXPECT_TRUE(there(folder + "\\comZendro.INI")) << "the school's settings stay";
}

TEST_F(uninstall_wizard_test, abbrechen_removes_nothing_and_ends_with_exit_code_5)
{
    const HWND box = next_box(nullptr);
    ASSERT_TRUE(box) << read_log();
    wizard::press(box, IDCANCEL);
    ASSERT_TRUE(w.ended(20000));
    DWORD code = 0;
    GetExitCodeProcess(w.process.hProcess, &code);
    EXPECT_EQ(code, 5u) << read_log();
    for (const char* name : {"comZendro.dll", "usbZendro40.dll", "interface_pruefung.exe", "host_console.exe",
                             "LIESMICH.txt", "karvi_treiber_entfernen.exe"})
        EXPECT_TRUE(there(folder + "\\" + name)) << name;
    EXPECT_NE(read_log().find("Ende mit Exit-Code 5: nichts wurde entfernt."), std::string::npos) << read_log();
}

namespace {

/* the tree's items and whether each one's name lies whole in view:
   TVM_GETITEMRECT writes into the wizard's memory, so the rectangle goes
   there and back */
std::string cut_components(HWND tree, DWORD process_id, int& items)
{
    std::string cut;
    items = 0;
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
    if (!process)
        return "cannot open the wizard's process";
    void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
    RECT client;
    GetClientRect(tree, &client);
    if (GetWindowLongA(tree, GWL_STYLE) & WS_HSCROLL)
        cut += "the tree scrolls sideways; ";
    for (HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                         reinterpret_cast<LPARAM>(item)))) {
        ++items;
        /* TVM_GETITEMRECT takes the item in the rectangle it fills */
        SIZE_T n = 0;
        WriteProcessMemory(process, remote, &item, sizeof item, &n);
        RECT r = {};
        if (!SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(remote)) ||
            !ReadProcessMemory(process, remote, &r, sizeof r, &n)) {
            cut += "item " + std::to_string(items) + ": no rectangle; ";
            continue;
        }
        if (r.right > client.right)
            cut += "item " + std::to_string(items) + " ends at " + std::to_string(r.right) + " of " +
                   std::to_string(client.right) + "; ";
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return cut;
}

TEST_F(wizard_test, the_components_names_are_whole_and_their_details_in_the_descriptions)
{
    ASSERT_TRUE(w.start(program_file(SETUP_NEW), ""));
    EXPECT_TRUE(w.wait_for_text("Karvi-Treiber 1.0.0")) << w.page_texts();
    ASSERT_TRUE(w.next());   // the licence
    ASSERT_TRUE(w.next());   // the components
    HWND page = nullptr;
    HWND tree = nullptr;
    for (int waited = 0; waited < 10000 && !tree; waited += 50) {
        page = w.page();
        tree = page ? FindWindowExA(page, nullptr, WC_TREEVIEWA, nullptr) : nullptr;
        if (!tree)
            Sleep(50);
    }
    ASSERT_TRUE(tree) << w.page_texts();
    int items = 0;
    EXPECT_EQ(cut_components(tree, w.process.dwProcessId, items), "");
    EXPECT_EQ(items, 4);
}

}
