/*
 * The setup's wizard as a teacher clicks through it, driven by its
 * messages under Wine's null graphics driver: the target page's words on
 * where the folder came from, the install, the finish page's tick box,
 * and the check program it starts on its search page.
 */
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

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
    if (wizard::text_of(window) == s->title) {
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
    ASSERT_TRUE(w.next());   // installing (the practice box's page is left out: not chosen)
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

}
