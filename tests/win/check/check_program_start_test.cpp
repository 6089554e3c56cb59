// The check program's file as a teacher starts it, under Wine: a
// VERSION.dll planted beside it is not loaded, a second start brings the
// first window to the front and ends, and the restart with administrator
// rights takes over the state it is handed and writes comZendro.INI into
// the folder it is handed. The real interface_pruefung.exe
// runs in a folder of its own; its window is read by its messages from
// this program.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "check_window.h"
#include "host_setup.h"
#include "program_folder.h"
#include "single_instance.h"

namespace {

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

/* this thread's windows answer while we wait: the other program's calls
   on our window (ShowWindow, SetForegroundWindow) are messages to it */
bool wait_for(const std::function<bool()>& done, DWORD limit_ms = 30000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limit_ms)
            return false;
        check_run_once(0);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

struct found_window {
    DWORD process;
    HWND window;
};

BOOL CALLBACK find_window_of(HWND window, LPARAM parameter)
{
    auto* f = reinterpret_cast<found_window*>(parameter);
    wchar_t cls[64];
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == f->process && GetClassNameW(window, cls, 64) && lstrcmpW(cls, L"InterfacePruefung") == 0) {
        f->window = window;
        return FALSE;
    }
    return TRUE;
}

HWND window_of(DWORD process)
{
    found_window f = {process, nullptr};
    EnumWindows(find_window_of, reinterpret_cast<LPARAM>(&f));
    return f.window;
}

/* a control's text in the other program */
std::string text_of(HWND window, int id)
{
    char text[8192] = "";
    SendMessageA(GetDlgItem(window, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

class check_program_start_test : public testing::Test {
public:
    std::string folder = "C:\\karvi_unpacked";
    std::string program = folder + "\\interface_pruefung.exe";
    PROCESS_INFORMATION started = {};

    void SetUp() override
    {
        CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(program_file("interface_pruefung.exe").c_str(), program.c_str(), FALSE));
    }

    void TearDown() override
    {
        if (started.hProcess) {
            if (WaitForSingleObject(started.hProcess, 0) == WAIT_TIMEOUT) {
                HWND w = window_of(started.dwProcessId);
                if (w)
                    PostMessageA(w, WM_CLOSE, 0, 0);
                if (!wait_for([&] { return WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0; }, 10000))
                    TerminateProcess(started.hProcess, 1);
            }
            CloseHandle(started.hProcess);
            CloseHandle(started.hThread);
        }
        for (const char* file : {"interface_pruefung.exe", "VERSION.dll", "VERSION.dll.loaded", "Zendro40.DLL"})
            DeleteFileA((folder + "\\" + file).c_str());
        RemoveDirectoryA(folder.c_str());
    }

    /* wide, as ShellExecuteExW hands it on: every letter of a folder */
    bool start_wide(const std::wstring& arguments)
    {
        const std::wstring program_w(program.begin(), program.end()), folder_w(folder.begin(), folder.end());
        std::wstring line = L"\"" + program_w + L"\" " + arguments;
        STARTUPINFOW s = {};
        s.cb = sizeof s;
        return CreateProcessW(program_w.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder_w.c_str(), &s,
                              &started) != 0;
    }

    bool start(const std::string& arguments)
    {
        std::string line = "\"" + program + "\" " + arguments;
        STARTUPINFOA s = {};
        s.cb = sizeof s;
        return CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &s,
                              &started) != 0;
    }

    bool ended(DWORD* exit_code)
    {
        if (!wait_for([&] { return WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0; }))
            return false;
        GetExitCodeProcess(started.hProcess, exit_code);
        return true;
    }

    HWND its_window()
    {
        HWND w = nullptr;
        wait_for([&] { return (w = window_of(started.dwProcessId)) != nullptr; });
        return w;
    }

    void close_it()
    {
        HWND w = window_of(started.dwProcessId);
        ASSERT_NE(w, nullptr);
        PostMessageA(w, WM_CLOSE, 0, 0);
        DWORD code = 99;
        ASSERT_TRUE(ended(&code));
        EXPECT_EQ(code, 0u);
    }
};

TEST_F(check_program_start_test, a_version_dll_beside_the_program_is_not_loaded)
{
    const std::string planted = folder + "\\VERSION.dll";
    ASSERT_TRUE(CopyFileA(program_file("planted_VERSION.dll").c_str(), planted.c_str(), FALSE));
    /* Under Wine this cannot fail: Wine takes its own version.dll before
       a copy beside the program whatever the program does, and told to
       prefer the copy (a DLL override "native,builtin"), Wine's own
       user32.dll, which imports version.dll, loads the planted copy before
       the program runs, as Windows' user32 does not. Measured: with that
       override, the program with VERSION.dll in its import table and the
       program without it both load the planted copy. So what Windows
       would do is checked at the file (check_program_file: no import of
       VERSION.dll) and at the program's imports of LoadLibrary
       (check_window_test); this runs the real program beside the planted
       copy and checks that it starts and reads version resources. */
    /* the USB page reads the version resources of the copies it finds:
       the practice box's, beside the program */
    ASSERT_TRUE(CopyFileA(program_file("practice_box.dll").c_str(), (folder + "\\Zendro40.DLL").c_str(), FALSE));
    ASSERT_TRUE(start("/seite:usb"));
    HWND w = nullptr;
    wait_for([&] {
        return (w = window_of(started.dwProcessId)) != nullptr || WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0;
    });
    /* a program that loads the planted DLL may not even start: that DLL
       lacks what Windows' own DLLs want of VERSION.dll */
    EXPECT_FALSE(exists(planted + ".loaded")) << "the VERSION.dll beside the program was loaded";
    ASSERT_NE(w, nullptr) << "the program did not start";
    ASSERT_TRUE(wait_for([&] { return text_of(w, id_usb_report).find("Übungsbox") != std::string::npos; }))
        << text_of(w, id_usb_report);
    close_it();
    EXPECT_FALSE(exists(planted + ".loaded")) << "nor later, when the USB page read the version resources";
}

TEST_F(check_program_start_test, a_second_start_brings_the_first_window_to_the_front)
{
    ASSERT_TRUE(claim_single_instance(false)) << "this test program is the first instance";
    HWND first = create_check_window(GetModuleHandleA(nullptr), page_settings, false);
    ASSERT_NE(first, nullptr);
    ShowWindow(first, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(first));

    ASSERT_TRUE(start(""));
    DWORD code = 99;
    ASSERT_TRUE(ended(&code)) << "the second start opened a window of its own";
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(IsIconic(first)) << "the first window is shown again";

    SendMessageA(first, WM_CLOSE, 0, 0);
    while (check_run_once(0)) {
    }
}

TEST_F(check_program_start_test, the_restart_with_administrator_rights_takes_over_the_search_and_the_settings)
{
    ASSERT_TRUE(claim_single_instance(false));
    HWND first = create_check_window(GetModuleHandleA(nullptr), page_apply, false);
    ASSERT_NE(first, nullptr);

    /* what the first instance hands over (restart_arguments) */
    ASSERT_TRUE(start("/seite:uebernehmen " + restart_arguments("COM7", 2, {"COM5", "COM7"})));
    HWND w = its_window();
    ASSERT_NE(w, nullptr) << "the restarted program gave way to the first instance";
    /* the window is there before it is filled */
    EXPECT_TRUE(wait_for([&] { return text_of(w, id_search_report).find("Vor dem Neustart") != std::string::npos; }));
    EXPECT_EQ(text_of(w, id_apply_port), "COM7");
    EXPECT_EQ(SendMessageA(GetDlgItem(w, id_apply_slave), BM_GETCHECK, 0, 0), BST_CHECKED);
    const std::string found = text_of(w, id_search_report);
    EXPECT_NE(found.find("Vor dem Neustart mit Administratorrechten gefunden"), std::string::npos) << found;
    EXPECT_NE(found.find("An mehreren Anschlüssen antwortet ein Interface: COM5 und COM7"), std::string::npos) << found;
    EXPECT_EQ(SendMessageA(GetDlgItem(w, id_search_choice), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(GetDlgItem(w, id_search_choice), CB_GETCURSEL, 0, 0), 1);
    close_it();

    SendMessageA(first, WM_CLOSE, 0, 0);
    while (check_run_once(0)) {
    }
}

/* Under Wine every program runs with administrator rights and one
   account's registry: the administrator's LOGOTreiber names the test's
   driver folder, and the folder handed over is the teacher's. */
TEST_F(check_program_start_test, the_restarted_program_writes_the_ini_of_the_folder_it_was_handed)
{
    const std::string admin_ini = std::string(test_driver_directory) + "\\comZendro.INI";
    const char admin_text[] = "[Port]\r\nName=COM5\r\n";
    set_driver_directory(test_driver_directory);
    write_ini(test_driver_directory, admin_text);
    const std::wstring teacher = L"C:\\karvi_lehrer_\u00fc";
    const std::string teacher_ini = "C:\\karvi_lehrer_\xfc\\comZendro.INI";
    CreateDirectoryW(teacher.c_str(), nullptr);

    ASSERT_TRUE(start_wide(restart_parameters("uebernehmen", "COM7", 1, {}, teacher + L"\\")));
    HWND w = its_window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(wait_for([&] { return text_of(w, id_apply_report).find("Geschrieben wird in") != std::string::npos; }));
    EXPECT_NE(text_of(w, id_apply_report).find("Geschrieben wird in: " + teacher_ini + "\r\nDas ist die Datei des "
                                               "angemeldeten Windows-Benutzers"),
              std::string::npos)
        << text_of(w, id_apply_report);
    EXPECT_EQ(text_of(w, id_apply_port), "COM7");
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(id_apply_write, BN_CLICKED), 0);
    EXPECT_NE(text_of(w, id_apply_report).find("Geschrieben: " + teacher_ini), std::string::npos)
        << text_of(w, id_apply_report);
    close_it();
    std::string written;
    ASSERT_TRUE(exists(teacher_ini));
    HANDLE f = CreateFileA(teacher_ini.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char bytes[256];
    DWORD n = 0;
    ReadFile(f, bytes, sizeof bytes, &n, nullptr);
    CloseHandle(f);
    EXPECT_NE(std::string(bytes, n).find("Name=COM7"), std::string::npos) << std::string(bytes, n);
    EXPECT_FALSE(exists(admin_ini + ".bak")) << "the administrator's INI was not written";

    /* started elevated by hand: the administrator's settings, nothing written */
    ASSERT_TRUE(start("/seite:uebernehmen"));
    w = its_window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(wait_for([&] { return text_of(w, id_apply_report).find("Administrator-Kontos, nicht Ihre") != std::string::npos; }))
        << text_of(w, id_apply_report);
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(id_apply_write, BN_CLICKED), 0);
    EXPECT_EQ(text_of(w, id_apply_report).find("Nicht geschrieben: "), 0u) << text_of(w, id_apply_report);
    close_it();
    EXPECT_FALSE(exists(admin_ini + ".bak"));

    DeleteFileA(teacher_ini.c_str());
    DeleteFileA((teacher_ini + ".bak").c_str());
    RemoveDirectoryW(teacher.c_str());
    remove_ini(test_driver_directory);
    delete_driver_value();
}

}
