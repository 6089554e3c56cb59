/*
 * The USB driver with the practice box behind it, as on a classroom PC
 * without an interface box: the program lies in a folder of its own with
 * usbZendro40.dll and the practice box as Zendro40.DLL next to it. The
 * tests work the box's window by messages, as a student's clicks reach it,
 * and watch through the driver what the host would see; they read the
 * window's controls back to see what the student sees. Its life is
 * checked to the end: closed by the student, unloaded with the driver,
 * and a process that exits with the window open.
 */
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "host_call.h"
#include "program_folder.h"
#include "message_catcher.h"
#include "practice_box_resource.h"

namespace {

const DWORD generous = 10000;   /* ms: what a slow machine may need, not a goal */

std::string window_text(HWND window)
{
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

BOOL CALLBACK collect_box_window(HWND window, LPARAM found)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char class_name[16] = "";
    GetClassNameA(window, class_name, sizeof class_name);
    if (process == GetCurrentProcessId() && strcmp(class_name, "#32770") == 0 &&
        window_text(window).rfind("\xDC" "bungsbox", 0) == 0)
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

/* the practice box windows of this process */
std::vector<HWND> box_windows()
{
    std::vector<HWND> found;
    EnumWindows(collect_box_window, reinterpret_cast<LPARAM>(&found));
    return found;
}

/* a condition that another thread makes true, with a generous bound */
template <class condition>
bool eventually(condition holds)
{
    const DWORD start = GetTickCount();
    while (!holds()) {
        if (GetTickCount() - start > generous)
            return holds();
        Sleep(1);
    }
    return true;
}

/* what the student sees of the outputs: a word per output, "aus" greyed */
std::string outputs_shown(HWND window)
{
    std::string shown;
    for (int n = 1; n <= 8; ++n) {
        const HWND item = GetDlgItem(window, IDC_OUTPUT_1 + n - 1);
        const std::string word = window_text(item);
        if ((word == "aus") == (IsWindowEnabled(item) != FALSE))
            return "output " + std::to_string(n) + " greyed wrong";
        shown += (n > 1 ? " " : "") + word;
    }
    return shown;
}

void click(HWND window, int id)
{
    SendMessageA(GetDlgItem(window, id), BM_CLICK, 0, 0);
}

void slide(HWND window, int channel, int code, int thumb = 0)
{
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(code, thumb),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_ANALOG_0 + channel)));
}

class practice_box : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.load(program_file("usbZendro40.dll").c_str())) << "error " << GetLastError();
        ASSERT_NE(GetModuleHandleA("Zendro40.DLL"), nullptr);
    }
    void TearDown() override
    {
        driver.unload();
        expect_threads_gone();
        EXPECT_EQ(GetModuleHandleA("Zendro40.DLL"), nullptr) << "the practice box stayed loaded";
        for (const std::string& v : driver.violations)
            ADD_FAILURE() << v;
    }

    /* the one window on screen, whose thread must end by the test's end */
    HWND shown_window()
    {
        const std::vector<HWND> found = box_windows();
        EXPECT_EQ(found.size(), 1u) << "practice box windows on screen";
        if (found.size() != 1)
            return nullptr;
        EXPECT_TRUE(IsWindowVisible(found[0]));
        const DWORD id = GetWindowThreadProcessId(found[0], nullptr);
        if (const HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id))
            threads.push_back(thread);
        return found[0];
    }

    void expect_threads_gone()
    {
        for (HANDLE thread : threads) {
            EXPECT_EQ(WaitForSingleObject(thread, generous), WAIT_OBJECT_0) << "the window thread lives on";
            CloseHandle(thread);
        }
        threads.clear();
    }

    driver_library driver;
    std::vector<HANDLE> threads;
};

TEST_F(practice_box, first_open_shows_the_window_and_a_second_open_the_same)
{
    EXPECT_TRUE(box_windows().empty()) << "a window before any vorbereitung";
    message_catcher catcher;
    driver.vorbereitung();
    EXPECT_TRUE(catcher.messages.empty());
    const HWND window = shown_window();
    ASSERT_NE(window, nullptr);
    const std::string title = window_text(window);
    EXPECT_NE(title.find("keine echte Interface-Box"), std::string::npos) << title;
    EXPECT_EQ(outputs_shown(window), "aus aus aus aus aus aus aus aus");
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(IsDlgButtonChecked(window, IDC_INPUT_1 + n - 1), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(window_text(GetDlgItem(window, IDC_ANALOG_VALUE_0)), "0");
    EXPECT_EQ(window_text(GetDlgItem(window, IDC_ANALOG_VALUE_1)), "0");
    EXPECT_EQ(driver.ausgangzustand(), 0);

    EXPECT_EQ(driver.motor(4, 2), 0);
    driver.vorbereitung();
    EXPECT_TRUE(catcher.messages.empty());
    EXPECT_EQ(box_windows(), std::vector<HWND>{window});
    EXPECT_EQ(driver.ausgangzustand(), 0x80) << "the same interface, outputs as they were";
    EXPECT_TRUE(eventually([&] { return outputs_shown(window) == "aus aus aus rechts aus aus aus aus"; }))
        << outputs_shown(window);
    /* the driver closed the interface before it opened it again; the
       window stays beyond the moment a close waits for an open */
    driver.pause(10);
    EXPECT_EQ(box_windows(), std::vector<HWND>{window});
    EXPECT_EQ(driver.motor(4, 0), 0);
}

TEST_F(practice_box, switches_and_sliders_reach_schalter_and_sensor)
{
    driver.vorbereitung();
    const HWND window = shown_window();
    ASSERT_NE(window, nullptr);

    click(window, IDC_INPUT_3);
    EXPECT_EQ(IsDlgButtonChecked(window, IDC_INPUT_3), static_cast<UINT>(BST_CHECKED));
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(driver.schalter(n), n == 3 ? 1 : 0) << "schalter " << n;
    click(window, IDC_INPUT_3);
    EXPECT_EQ(driver.schalter(3), 0);
    click(window, IDC_INPUT_8);
    EXPECT_EQ(driver.schalter(8), 1);

    /* a drag, the arrow keys and page clicks, the ends of the slider */
    const struct {
        int code, thumb, reads;
    } moves[] = {
        {SB_THUMBPOSITION, 700, 700}, {SB_LINERIGHT, 0, 701}, {SB_PAGELEFT, 0, 637}, {SB_THUMBTRACK, 1000, 1000},
        {SB_PAGERIGHT, 0, 1023},      {SB_LINERIGHT, 0, 1023}, {SB_LEFT, 0, 0},       {SB_LINELEFT, 0, 0},
        {SB_RIGHT, 0, 1023},          {SB_THUMBPOSITION, 512, 512},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << "scroll code " << m.code << ", thumb " << m.thumb);
        slide(window, 0, m.code, m.thumb);
        EXPECT_EQ(driver.sensor(0), m.reads);
        EXPECT_EQ(driver.poti(0), m.reads);
        EXPECT_EQ(window_text(GetDlgItem(window, IDC_ANALOG_VALUE_0)), std::to_string(m.reads));
    }
    slide(window, 1, SB_THUMBPOSITION, 300);
    EXPECT_EQ(driver.sensor(1), 300);
    EXPECT_EQ(driver.sensor(0), 512) << "the other slider moved";
    EXPECT_EQ(window_text(GetDlgItem(window, IDC_ANALOG_VALUE_1)), "300");
}

TEST_F(practice_box, outputs_show_their_direction_in_the_window)
{
    driver.vorbereitung();
    const HWND window = shown_window();
    ASSERT_NE(window, nullptr);

    const struct {
        const char* command;
        void (*run)(driver_library&);
        int32_t state;
        const char* shown;
    } steps[] = {
        {"motor 2 1", [](driver_library& d) { d.motor(2, 1); }, 0x0004, "aus links aus aus aus aus aus aus"},
        {"motor 2 2", [](driver_library& d) { d.motor(2, 2); }, 0x0008, "aus rechts aus aus aus aus aus aus"},
        {"einschalten 5", [](driver_library& d) { d.einschalten(5); }, 0x0108, "aus rechts aus aus links aus aus aus"},
        {"motor 8 2", [](driver_library& d) { d.motor(8, 2); }, 0x8108, "aus rechts aus aus links aus aus rechts"},
        {"ausschalten 5", [](driver_library& d) { d.ausschalten(5); }, 0x8008, "aus rechts aus aus aus aus aus rechts"},
        {"motor 9 1 (refused)", [](driver_library& d) { d.motor(9, 1); }, 0x8008, "aus rechts aus aus aus aus aus rechts"},
        {"allesaus", [](driver_library& d) { d.allesaus(); }, 0x0000, "aus aus aus aus aus aus aus aus"},
        {"motor 2 1 again", [](driver_library& d) { d.motor(2, 1); }, 0x0004, "aus links aus aus aus aus aus aus"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        step.run(driver);
        EXPECT_EQ(driver.ausgangzustand(), step.state);
        EXPECT_TRUE(eventually([&] { return outputs_shown(window) == step.shown; })) << outputs_shown(window);
    }
}

/* A pause is a busy loop on the host's thread; the window runs on its own
   and answers the student throughout. */
TEST_F(practice_box, window_answers_while_the_host_waits_in_a_pause)
{
    driver.vorbereitung();
    const HWND window = shown_window();
    ASSERT_NE(window, nullptr);

    std::atomic<bool> in_pause{false}, done{false};
    int answered_in_pause = 0, unanswered = 0, clicks = 0;
    std::thread student([&] {
        while (!done) {
            const bool before = in_pause;
            click(window, IDC_INPUT_3);
            ++clicks;
            DWORD_PTR ignored;
            if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, generous, &ignored))
                ++unanswered;
            else if (before && in_pause)
                ++answered_in_pause;
        }
    });
    in_pause = true;
    driver.pause(20);
    in_pause = false;
    done = true;
    student.join();

    EXPECT_EQ(unanswered, 0);
    EXPECT_GE(answered_in_pause, 1) << "no click answered while the host waited";
    EXPECT_EQ(driver.schalter(3), clicks % 2) << clicks << " clicks";
    printf("window answered %d clicks during a pause 20\n", answered_in_pause);
}

TEST_F(practice_box, closing_the_window_switches_the_box_off_until_the_next_open)
{
    driver.vorbereitung();
    const HWND window = shown_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(driver.motor(1, 1), 0);
    click(window, IDC_INPUT_3);
    slide(window, 0, SB_THUMBPOSITION, 500);

    /* Escape (that ends a pause) and Enter in the window leave the box on */
    SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    SendMessageA(window, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(driver.schalter(3), 1);

    /* the student clicks the window's close box */
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
    expect_threads_gone();
    EXPECT_NE(GetModuleHandleA("Zendro40.DLL"), nullptr) << "the driver still holds the practice box";

    /* refused as for an unplugged box */
    EXPECT_EQ(driver.motor(1, 1), -1);
    EXPECT_EQ(driver.allesaus(), -1);
    EXPECT_EQ(driver.ausgangzustand(), -1);
    EXPECT_EQ(driver.schalter(3), 0);
    EXPECT_EQ(driver.sensor(0), -1);
    EXPECT_EQ(driver.poti(1), -1);
    driver.einschalten(2);
    EXPECT_TRUE(box_windows().empty()) << "a command brought the window back";

    message_catcher catcher;
    driver.vorbereitung();
    EXPECT_TRUE(catcher.messages.empty());
    const HWND again = shown_window();
    ASSERT_NE(again, nullptr);
    /* switched on again: a box as it starts */
    EXPECT_EQ(driver.ausgangzustand(), 0);
    EXPECT_EQ(driver.schalter(3), 0);
    EXPECT_EQ(driver.sensor(0), 0);
    EXPECT_EQ(outputs_shown(again), "aus aus aus aus aus aus aus aus");
    EXPECT_EQ(driver.motor(1, 1), 0);
    EXPECT_TRUE(eventually([&] { return outputs_shown(again) == "links aus aus aus aus aus aus aus"; }));
}

/* Two programs with a practice box each: the second box opens beside the
   first, not on top of it. The other program's box is stood in for by a
   window with the same title where this one opens. */
TEST_F(practice_box, a_box_already_on_screen_makes_the_next_one_step_aside)
{
    driver.vorbereitung();
    const HWND window = shown_window();
    ASSERT_NE(window, nullptr);
    RECT spot;
    ASSERT_TRUE(GetWindowRect(window, &spot));
    const std::string title = window_text(window);
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    expect_threads_gone();

    const HWND other = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", title.c_str(), WS_POPUP | WS_VISIBLE, spot.left,
                                       spot.top, spot.right - spot.left, spot.bottom - spot.top, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    driver.vorbereitung();
    const HWND second = shown_window();
    ASSERT_NE(second, nullptr);
    RECT moved;
    ASSERT_TRUE(GetWindowRect(second, &moved));
    EXPECT_LT(moved.left, spot.left);
    EXPECT_GT(moved.top, spot.top);
    EXPECT_EQ(moved.right - moved.left, spot.right - spot.left);
    DestroyWindow(other);
}

TEST_F(practice_box, unloading_ends_the_window_thread_and_lets_the_library_go)
{
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        if (cycle > 0)
            ASSERT_TRUE(driver.load(program_file("usbZendro40.dll").c_str()));
        driver.vorbereitung();
        const HWND window = shown_window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(outputs_shown(window), "aus aus aus aus aus aus aus aus") << "a fresh box after a reload";
        EXPECT_EQ(driver.motor(2, 1), 0);

        LARGE_INTEGER frequency, before, after, gone;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&before);
        driver.unload();
        QueryPerformanceCounter(&after);
        ASSERT_EQ(threads.size(), 1u);
        EXPECT_EQ(WaitForSingleObject(threads[0], generous), WAIT_OBJECT_0) << "the window thread lives on";
        QueryPerformanceCounter(&gone);
        expect_threads_gone();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(GetModuleHandleA("Zendro40.DLL"), nullptr);
        EXPECT_EQ(GetModuleHandleA("usbZendro40.dll"), nullptr);
        printf("FreeLibrary %.2f ms, window thread gone %.2f ms after it\n",
               1000.0 * (after.QuadPart - before.QuadPart) / frequency.QuadPart,
               1000.0 * (gone.QuadPart - after.QuadPart) / frequency.QuadPart);
    }
}

/* The child process of the exit cases: runs before GoogleTest when asked
   through the environment, opens the box and exits as told. */
const UINT child_exit_code = 7;
HWND child_window;

DWORD WINAPI keep_clicking(void*)
{
    for (;;) {
        click(child_window, IDC_INPUT_3);
        slide(child_window, 0, SB_LINERIGHT);
    }
}

/* a second host thread, inside the practice box's lock much of the time */
DWORD WINAPI keep_reading(void*)
{
    typedef int32_t(__attribute__((stdcall)) * get_input)(int32_t, int32_t);
    const get_input read = reinterpret_cast<get_input>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("Zendro40.DLL"), "rbGetInput")));
    for (;;)
        read(0x00004001, 3);
}

int run_child_if_asked()
{
    char mode[32];
    const DWORD n = GetEnvironmentVariableA("PRACTICE_BOX_CHILD", mode, sizeof mode);
    if (n == 0 || n >= sizeof mode)
        return 0;
    static driver_library driver;
    if (!driver.load(program_file("usbZendro40.dll").c_str()))
        ExitProcess(2);
    driver.vorbereitung();
    const std::vector<HWND> windows = box_windows();
    if (windows.size() != 1 || driver.motor(2, 1) != 0)
        ExitProcess(3);
    if (strcmp(mode, "right_after_unload") == 0)
        driver.unload();
    if (strcmp(mode, "while_clicking") == 0) {
        /* the window thread and another thread busy with the lock when
           the process ends: Windows ends them wherever they are */
        child_window = windows[0];
        CreateThread(nullptr, 0, keep_clicking, nullptr, 0, nullptr);
        CreateThread(nullptr, 0, keep_reading, nullptr, 0, nullptr);
        for (int i = 0; i < 20000; ++i)
            driver.schalter(3);
    }
    ExitProcess(child_exit_code);
}
const int child_ran = run_child_if_asked();

TEST(practice_box_exit, process_ends_promptly_when_it_exits_with_the_box_open)
{
    /* the last, a race with Windows ending the threads, a few times */
    for (const char* mode : {"window_open", "right_after_unload", "while_clicking", "while_clicking", "while_clicking"}) {
        SCOPED_TRACE(mode);
        SetEnvironmentVariableA("PRACTICE_BOX_CHILD", mode);
        std::string program = program_file("usb_practice_box_test.exe");
        std::string command_line = "\"" + program + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child = {};
        const DWORD start = GetTickCount();
        const BOOL made = CreateProcessA(program.c_str(), &command_line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                         nullptr, &startup, &child);
        SetEnvironmentVariableA("PRACTICE_BOX_CHILD", nullptr);
        ASSERT_TRUE(made) << "error " << GetLastError();
        const DWORD waited = WaitForSingleObject(child.hProcess, 3 * generous);
        EXPECT_EQ(waited, WAIT_OBJECT_0) << "the process hangs at its exit";
        if (waited != WAIT_OBJECT_0)
            TerminateProcess(child.hProcess, 1);
        DWORD code = 0;
        GetExitCodeProcess(child.hProcess, &code);
        EXPECT_EQ(code, child_exit_code) << "2: no driver, 3: no window or refused";
        printf("%s: child process started and ended in %lu ms\n", mode, GetTickCount() - start);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
}

/* The check program tells the practice box from the vendor's library by
   its version resource. */
TEST(practice_box_version, names_the_practice_box_in_german)
{
    const std::string path = program_file("Zendro40.DLL");
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(package_version_major << 16 | package_version_minor));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(package_version_patch << 16));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0407);
    EXPECT_EQ(translation[1], 1252);

    const struct {
        const char* name;
        const char* value;
    } strings[] = {
        {"InternalName", "Uebungsbox"},
        {"FileDescription", "\xDC" "bungsbox f\xFC" "r Karvi (keine echte Interface-Box)"},
        {"FileVersion", package_version},
        {"ProductVersion", package_version},
        {"OriginalFilename", "Zendro40.DLL"},
    };
    for (const auto& s : strings) {
        SCOPED_TRACE(s.name);
        char* value = nullptr;
        const std::string key = std::string("\\StringFileInfo\\040704E4\\") + s.name;
        ASSERT_TRUE(VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
        EXPECT_STREQ(value, s.value);
    }
}

}
