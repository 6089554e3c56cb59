// The search page after a cancel: a step of the cancelled search that the
// window gets late (the worker had read the search's number just before
// the cancel and posts that it now opens the next port, or its message
// comes after the search has ended) does not write over what the page
// says: „Wird abgebrochen …“ until the worker is done, then
// „Abgebrochen …“. The ports are COM9, whose open waits at a gate (faked
// at this program's import of CreateFileA, then it is not there), and
// COM12, which is not there; the worker's posts are watched at the import
// of PostMessageW for the search's number.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "check_window.h"
#include "host_setup.h"
#include "import_patch.h"
#include "search_worker.h"

namespace {

const char serialcomm[] = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

HANDLE gate = nullptr;
HANDLE done_gate = nullptr;        // where the worker waits after posting that it is done, when held
volatile LONG hold_after_done = 0;
volatile LONG waiting = 0;
volatile LONG search_number = 0;   // the wparam of the worker's latest post

decltype(&CreateFileA) real_create_file = nullptr;
decltype(&PostMessageW) real_post = nullptr;
decltype(&QueryDosDeviceA) real_query_dos_device = nullptr;

HANDLE WINAPI fake_create_file(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD how,
                               DWORD flags, HANDLE model)
{
    const std::string n = name ? name : "";
    if (n.size() < 4 || n.compare(n.size() - 4, 4, "COM9") != 0)
        return real_create_file(name, access, share, security, how, flags, model);
    InterlockedIncrement(&waiting);
    WaitForSingleObject(gate, 30000);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

BOOL WINAPI watch_post(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == search_message_probing || message == search_message_result || message == search_message_done)
        InterlockedExchange(&search_number, static_cast<LONG>(wparam));
    const BOOL posted = real_post(window, message, wparam, lparam);
    if (message == search_message_done && hold_after_done)
        WaitForSingleObject(done_gate, 30000);
    return posted;
}

// no DOS device names: the ports are SERIALCOMM's only
DWORD WINAPI no_device_names(LPCSTR name, LPSTR target, DWORD size)
{
    if (name)
        return real_query_dos_device(name, target, size);
    if (size < 2) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    target[0] = target[1] = '\0';
    return 2;
}

std::vector<std::pair<std::string, std::string>> read_serialcomm()
{
    std::vector<std::pair<std::string, std::string>> values;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, serialcomm, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        char name[256], data[256];
        DWORD name_size = sizeof name, data_size = sizeof data - 1, type = 0;
        if (RegEnumValueA(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data), &data_size) !=
            ERROR_SUCCESS)
            break;
        data[data_size] = '\0';
        values.emplace_back(name, data);
    }
    RegCloseKey(key);
    return values;
}

void write_serialcomm(const std::vector<std::pair<std::string, std::string>>& values)
{
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, serialcomm);
    HKEY key;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, serialcomm, 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE, nullptr, &key,
                    nullptr);
    for (const auto& v : values)
        RegSetValueExA(key, v.first.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.second.c_str()),
                       static_cast<DWORD>(v.second.size() + 1));
    RegCloseKey(key);
}

class search_cancel_test : public testing::Test {
protected:
    HWND window = nullptr;
    std::vector<std::pair<std::string, std::string>> saved_ports = read_serialcomm();

    void SetUp() override
    {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        done_gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        hold_after_done = 0;
        HMODULE self = GetModuleHandleA(nullptr);
        real_create_file = reinterpret_cast<decltype(real_create_file)>(
            patch_import(self, "kernel32.dll", "CreateFileA", reinterpret_cast<void*>(fake_create_file)));
        real_post = reinterpret_cast<decltype(real_post)>(
            patch_import(self, "user32.dll", "PostMessageW", reinterpret_cast<void*>(watch_post)));
        real_query_dos_device = reinterpret_cast<decltype(real_query_dos_device)>(
            patch_import(self, "kernel32.dll", "QueryDosDeviceA", reinterpret_cast<void*>(no_device_names)));
        ASSERT_TRUE(real_create_file && real_post && real_query_dos_device);
        write_serialcomm({{"\\Device\\Serial9", "COM9"}, {"\\Device\\Serial12", "COM12"}});
        use_port("COM5", "1");
        window = create_check_window(self, page_search, false);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        SetEvent(gate);   /* a worker still at a gate when an assertion ended the test */
        SetEvent(done_gate);
        if (window && IsWindow(window))
            SendMessageA(window, WM_CLOSE, 0, 0);
        while (check_run_once(0)) {
        }
        /* a worker may still be on its way out: the gate stays open and
           the fakes stay in place until the process ends */
        write_serialcomm(saved_ports);
    }

    bool run_until(const std::function<bool()>& done)
    {
        const DWORD start = GetTickCount();
        while (!done())
            if (GetTickCount() - start > 10000 || !check_run_once(5))
                return false;
        return true;
    }

    /* the window's waiting messages, the late one included */
    void handle_waiting() { check_run_once(0); }

    void late_probing(LPARAM port_index)
    {
        real_post(window, search_message_probing, static_cast<WPARAM>(search_number), port_index);
        handle_waiting();
    }
};

TEST_F(search_cancel_test, a_late_step_of_a_cancelled_search_leaves_the_page_saying_so)
{
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(id_search_start, BN_CLICKED), 0);
    ASSERT_TRUE(run_until([] { return waiting == 1; }));
    ASSERT_TRUE(run_until([] { return control_text(id_search_progress) == "Prüfe COM9 (1 von 2) …"; }))
        << control_text(id_search_progress);
    ASSERT_NE(search_number, 0);

    SendMessageA(window, WM_COMMAND, MAKEWPARAM(id_search_cancel, BN_CLICKED), 0);
    const std::string cancelling = control_text(id_search_progress);
    ASSERT_EQ(cancelling.compare(0, 16, "Wird abgebrochen"), 0) << cancelling;
    late_probing(1);   /* COM12, from before the worker saw the cancel */
    EXPECT_EQ(control_text(id_search_progress), cancelling);

    SetEvent(gate);
    ASSERT_TRUE(run_until([] { return control_text(id_search_progress).compare(0, 11, "Abgebrochen") == 0; }))
        << control_text(id_search_progress);
    const std::string ended = control_text(id_search_progress);
    EXPECT_EQ(ended, "Abgebrochen nach 1 von 2 Anschlüssen.") << "COM9 was found missing, COM12 not tried";
    late_probing(1);   /* after the search's end */
    late_probing(0);
    EXPECT_EQ(control_text(id_search_progress), ended);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, id_search_start)));
}

// Suchen clicked the moment the cancelled search has ended on the page,
// while its worker has not yet gone (it is held just after its last
// post): no second search starts beside it. Once it has gone, one does.
TEST_F(search_cancel_test, no_new_search_while_the_cancelled_worker_is_still_there)
{
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(id_search_start, BN_CLICKED), 0);
    ASSERT_TRUE(run_until([] { return waiting == 1; }));
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(id_search_cancel, BN_CLICKED), 0);
    InterlockedExchange(&hold_after_done, 1);
    SetEvent(gate);
    ASSERT_TRUE(run_until([] { return control_text(id_search_progress).compare(0, 11, "Abgebrochen") == 0; }))
        << control_text(id_search_progress);
    const std::string ended = control_text(id_search_progress);
    ASSERT_TRUE(search_worker_running());
    const LONG opens_so_far = waiting;

    SendMessageA(window, WM_COMMAND, MAKEWPARAM(id_search_start, BN_CLICKED), 0);
    handle_waiting();
    EXPECT_EQ(control_text(id_search_progress), ended) << "a second search beside the first one's worker";
    EXPECT_EQ(waiting, opens_so_far) << "COM9 opened again";

    InterlockedExchange(&hold_after_done, 0);
    SetEvent(done_gate);
    ASSERT_TRUE(run_until([] { return !search_worker_running(); }));
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(id_search_start, BN_CLICKED), 0);
    ASSERT_TRUE(run_until([] { return control_text(id_search_progress).compare(0, 6, "Fertig") == 0; }))
        << control_text(id_search_progress);
    EXPECT_GT(waiting, opens_so_far) << "the new search opened COM9";
}

}
