// The check program's window under Wine, driven by the messages a user's
// clicks send: the box simulator on COM5 (steered over COM6), COM7 a
// second name for the same line, COM8 a device that is no serial port,
// COM9 absent. Each test makes the window afresh on its own thread and
// closes it at the end. The DOS device names the search also reads are
// faked at the program's import of QueryDosDeviceA, so that each test
// says which ports are there; a port whose open blocks is faked at its
// import of CreateFileA. The tests are in one file per page
// (page_NAME_test.cpp) and the frame's (check_window_test.cpp); this is
// their fixture and what they fake.
#ifndef CHECK_WINDOW_FIXTURE_H
#define CHECK_WINDOW_FIXTURE_H

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "check_window.h"
#include "host_setup.h"
#include "message_catcher.h"

namespace check_window_testing {

/* a file's bytes, "<none>" when it cannot be opened */
std::string read_file(const std::string& path);
bool exists(const std::string& path);
/* ASCII as Notepad's "Unicode": UTF-16 LE with its mark */
std::string utf16_le(const std::string& ascii);

/* What Windows would refuse or do where Wine, running as root, does not:
   faked at this program's imports, which the check program's code (linked
   in from check_ui) calls through. Each fake is off until a test arms it;
   the elevation is always faked, as that of a teacher's own account
   unless a test says otherwise. */
namespace fake {

extern decltype(&CreateFileA) real_create_file;
extern decltype(&GetFileAttributesA) real_attributes;
extern decltype(&WriteFile) real_write_file;
extern decltype(&GetPrivateProfileStringA) real_profile;
extern decltype(&FlushFileBuffers) real_flush;
extern decltype(&MoveFileExA) real_move;
extern decltype(&CopyFileA) real_copy;
extern decltype(&CreateDirectoryA) real_make_folder;
extern decltype(&GetTokenInformation) real_token_information;

extern std::string denied_folder;     /* opening a file under it for writing: access denied */
extern std::string read_only_file;    /* reported with FILE_ATTRIBUTE_READONLY */
extern int short_write;               /* the nth WriteFile from now writes half and says so */
extern int failed_write;              /* the nth WriteFile from now writes nothing: the disk is full */
extern int failed_flush;              /* the nth FlushFileBuffers from now fails: the stick was pulled */
extern int failed_move;               /* the nth MoveFileExA from now is refused */
extern bool copies_in_use;            /* CopyFileA: the target is in use by another program */
extern bool folders_denied;           /* CreateDirectoryA: access denied */
extern bool reader_sees_defaults;
/* whether the program runs with administrator rights: off, as a teacher's
   own account runs it (under Wine every process is elevated) */
extern bool elevated;

/* patches the imports once, and turns every fake off */
void install();

}

/* the list as Wine made it, to put back: the prefix is shared with the
   other test programs */
std::vector<std::pair<std::string, std::string>> saved_serial_ports();
void write_serial_ports(const std::vector<std::pair<std::string, std::string>>& ports);
/* the ports SERIALCOMM lists, by their names */
void set_serial_ports(const std::vector<std::string>& ports);

/* the DOS device names the program is shown (QueryDosDeviceA with no
   name), as a list of names each ended by a zero */
extern std::string fake_device_names;
typedef DWORD(WINAPI* query_dos_device_fn)(LPCSTR, LPSTR, DWORD);
extern query_dos_device_fn real_query_dos_device;
DWORD WINAPI fake_query_dos_device(LPCSTR name, LPSTR target, DWORD size);

/* A port whose open blocks, as a Bluetooth serial port's can for seconds:
   an open of COM9 waits for the gate, then opens the box's line (COM5).
   Every handle it gives and every close of the program are recorded. */
struct blocking_port {
    HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    volatile LONG waiting = 0;
    CRITICAL_SECTION lock;
    std::vector<HANDLE> opened, closed;
    blocking_port() { InitializeCriticalSection(&lock); }
    ~blocking_port()
    {
        CloseHandle(gate);
        DeleteCriticalSection(&lock);
    }
};
extern blocking_port* blocking;
typedef HANDLE(WINAPI* create_file_fn)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
typedef BOOL(WINAPI* close_handle_fn)(HANDLE);
extern create_file_fn real_create_file;
extern close_handle_fn real_close_handle;
HANDLE WINAPI fake_create_file(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD how,
                               DWORD flags, HANDLE model);
BOOL WINAPI fake_close_handle(HANDLE h);

class check_window_test : public testing::Test {
public:
    HWND window = nullptr;
    std::string driver_folder = test_driver_directory;
    std::vector<std::pair<std::string, std::string>> wine_ports = saved_serial_ports();
    /* the program's own boxes (the question before a port no list knows
       is written), answered Yes unless a test says otherwise; the drivers'
       boxes the Live page catches itself */
    message_catcher boxes;

    void SetUp() override;
    void TearDown() override;

    void click(int id) { SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    /* a click as the button itself takes it: an auto radio button checks
       itself and unchecks the others of its group */
    void press(int id) { SendMessageA(GetDlgItem(window, id), BM_CLICK, 0, 0); }
    bool checked(int id) { return SendMessageA(GetDlgItem(window, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    bool search_ended();
    /* Suchen, and the program's message loop until the search has ended */
    std::string search();
    void choose_found(int index);

    /* run the program's own message loop until done() or 10 s */
    bool run_until(const std::function<bool()>& done);

    long round_number();
    /* two whole rounds of readings after this moment */
    bool next_rounds();
    void connect_live();

    std::string settings_text();
};

}

#endif
