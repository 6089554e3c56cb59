// The fakes of the check window's tests (check_window_fixture.h): the
// file calls Windows would refuse where Wine, running as root, does not,
// and the elevation Wine gives every process;
// the serial ports the registry lists and the DOS device names; a port
// whose open blocks. Each is armed by a test and put back by the fixture.
#include "check_window_fixture.h"

#include <cstring>

#include "import_patch.h"

namespace check_window_testing {

namespace fake {

// Replacement Windows functions that look at shared variables to decide whether to fail, change
// the answer or pass the call on. install() puts nine of them into this program's import table,
// keeps the replaced addresses in the real_ pointers and disarms everything, so a test arms its
// fault after that call. The fakes for device names and for opening and closing ports stand apart:
// they use pointers of their own, which must be set before a call is passed on. The serial port
// functions change the registry itself, so the old list has to be saved first.
decltype(&CreateFileA) real_create_file = nullptr;
decltype(&GetFileAttributesA) real_attributes = nullptr;
decltype(&WriteFile) real_write_file = nullptr;
decltype(&GetPrivateProfileStringA) real_profile = nullptr;

decltype(&FlushFileBuffers) real_flush = nullptr;
decltype(&MoveFileExA) real_move = nullptr;
decltype(&CopyFileA) real_copy = nullptr;
decltype(&CreateDirectoryA) real_make_folder = nullptr;
decltype(&GetTokenInformation) real_token_information = nullptr;

std::string denied_folder;     /* opening a file under it for writing: access denied */
std::string read_only_file;    /* reported with FILE_ATTRIBUTE_READONLY */
// The four counts run down in now(): 0 is unarmed, 1 hits the next call, and 2 lets one call pass
// and hits the second. A hit leaves the count at 0, so each fires once per arming.
int short_write = 0;           /* the nth WriteFile from now writes half and says so */
int failed_write = 0;          /* the nth WriteFile from now writes nothing: the disk is full */
int failed_flush = 0;          /* the nth FlushFileBuffers from now fails: the stick was pulled */
int failed_move = 0;           /* the nth MoveFileExA from now is refused */
// Unlike the counts, these flags stay in force for every call until they are reset.
bool copies_in_use = false;    /* CopyFileA: the target is in use by another program */
bool folders_denied = false;   /* CreateDirectoryA: access denied */
// Makes GetPrivateProfileStringA answer with the caller's default, whatever the file holds.
bool reader_sees_defaults = false;
bool elevated = false;

/* whether the armed count reaches the call now made */
bool now(int& count) { return count > 0 && --count == 0; }

// Compares the leading characters without regard to case. The check for an empty folder matters: a
// comparison of length 0 matches every path, and an unarmed fake would then deny all writing.
bool under(const char* path, const std::string& folder)
{
    return !folder.empty() && path && _strnicmp(path, folder.c_str(), folder.size()) == 0;
}

HANDLE WINAPI create_file(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE pattern)
{
    // Only opens that ask for GENERIC_WRITE are denied, so files under the folder can still be
    // read.
    if ((access & GENERIC_WRITE) && under(path, denied_folder)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return real_create_file(path, access, share, security, disposition, flags, pattern);
}

DWORD WINAPI attributes(LPCSTR path)
{
    const DWORD a = real_attributes(path);
    // A failed query is handed back as it is; the attribute is only added to a file that exists.
    if (a != INVALID_FILE_ATTRIBUTES && !read_only_file.empty() && _stricmp(path, read_only_file.c_str()) == 0)
        return a | FILE_ATTRIBUTE_READONLY;
    return a;
}

BOOL WINAPI write_file(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    // The call succeeds and reports the smaller size: of 100 bytes, 50 are written. The caller can
    // notice only by comparing the written count with what it asked for.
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
    // Cuts the default to size - 1 characters and ends it with a zero; the length returned is that
    // of the cut text.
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

BOOL WINAPI token_information(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information, DWORD size,
                              PDWORD needed)
{
    // Only the question about elevation is answered here; other token queries get the real answer.
    if (kind != TokenElevation)
        return real_token_information(token, kind, information, size, needed);
    if (size < sizeof(TOKEN_ELEVATION)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    static_cast<TOKEN_ELEVATION*>(information)->TokenIsElevated = elevated;
    if (needed)
        *needed = sizeof(TOKEN_ELEVATION);
    return TRUE;
}

void install()
{
    HMODULE self = GetModuleHandleA(nullptr);
    // Patches once per process. A second round would store the fakes' own addresses as the real
    // functions, and each fake would then call itself without end.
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
        real_token_information = reinterpret_cast<decltype(real_token_information)>(
            patch_import(self, "advapi32.dll", "GetTokenInformation", reinterpret_cast<void*>(token_information)));
    }
    // Runs on every call, also when the imports are already patched, so no fault armed by an
    // earlier test stays in force.
    copies_in_use = folders_denied = false;
    denied_folder.clear();
    read_only_file.clear();
    short_write = failed_write = failed_flush = failed_move = 0;
    reader_sees_defaults = false;
    elevated = false;
}

}

/* the list as Wine made it, to put back: the prefix is shared with the
   other test programs */
std::vector<std::pair<std::string, std::string>> saved_serial_ports()
{
    std::vector<std::pair<std::string, std::string>> saved;
    HKEY key;
    // If the key cannot be opened the list is empty, the same result as for a key without values.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return saved;
    for (DWORD i = 0;; ++i) {
        char name[256], data[256];
        // The sizes are set anew in each round because RegEnumValueA overwrites them. One byte of
        // data is held back for the zero added below, since a registry string may be stored
        // without one.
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
    // Deleting the key first drops the old values; otherwise ports missing from the new list would
    // stay listed.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM");
    HKEY key;
    // A volatile key lives in memory only and is not saved with the registry.
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, REG_OPTION_VOLATILE,
                    KEY_WRITE, nullptr, &key, nullptr);
    // The size counts the closing zero, as REG_SZ data should: "COM7" is stored as 5 bytes.
    for (const auto& p : ports)
        RegSetValueExA(key, p.first.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(p.second.c_str()),
                       static_cast<DWORD>(p.second.size() + 1));
    RegCloseKey(key);
}

/* the DOS device names the program is shown (QueryDosDeviceA with no
   name), as a list of names each ended by a zero */
std::string fake_device_names;
query_dos_device_fn real_query_dos_device;

DWORD WINAPI fake_query_dos_device(LPCSTR name, LPSTR target, DWORD size)
{
    // Asking for one name goes to the real function; only the listing of all names is faked.
    if (name)
        return real_query_dos_device(name, target, size);
    // The extra zero ends the list: COM1 and COM5, each with its own zero, take 10 bytes and the
    // whole list 11.
    const std::string list = fake_device_names + '\0';
    // Fails as the real function does, so a caller that retries with a larger buffer can be
    // tested.
    if (list.size() > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(target, list.data(), list.size());
    return static_cast<DWORD>(list.size());
}

// While this is null both fakes below pass their calls straight on.
blocking_port* blocking = nullptr;
// A different variable from the one of the same name in namespace fake; each belongs to its own
// replacement of CreateFileA.
create_file_fn real_create_file;
close_handle_fn real_close_handle;

HANDLE WINAPI fake_create_file(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD how,
                               DWORD flags, HANDLE model)
{
    const std::string n = name ? name : "";
    // Compares the last four characters, so COM9 matches with or without the device prefix. The
    // length is checked first because size() - 4 would wrap round for a shorter name.
    if (!blocking || n.size() < 4 || n.compare(n.size() - 4, 4, "COM9") != 0)
        return real_create_file(name, access, share, security, how, flags, model);
    // Counted before the wait, so another thread can see that an open is now held up.
    InterlockedIncrement(&blocking->waiting);
    // The wait ends after 30 seconds even if the gate is not opened, so a failed test does not
    // hang for good.
    WaitForSingleObject(blocking->gate, 30000);
    // COM5 is opened in place of COM9, and the result is recorded even if that open fails.
    HANDLE h = real_create_file("\\\\.\\COM5", access, share, security, how, flags, model);
    EnterCriticalSection(&blocking->lock);
    blocking->opened.push_back(h);
    LeaveCriticalSection(&blocking->lock);
    return h;
}

BOOL WINAPI fake_close_handle(HANDLE h)
{
    // Recorded before the real close: once closed, the same handle value can be given out again to
    // another thread. The lock keeps the list whole when several threads close handles.
    if (blocking) {
        EnterCriticalSection(&blocking->lock);
        blocking->closed.push_back(h);
        LeaveCriticalSection(&blocking->lock);
    }
    return real_close_handle(h);
}

// Replaces the whole list. The number after the first three letters makes the value name, so COM7
// becomes \Device\Serial7 with the data COM7; a name shorter than three characters would make
// substr throw.
void set_serial_ports(const std::vector<std::string>& ports)
{
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& p : ports)
        values.emplace_back("\\Device\\Serial" + p.substr(3), p);
    write_serial_ports(values);
}

}
