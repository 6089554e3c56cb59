/*
 * Reading Wine's view of the serial devices. Linux paths become Windows
 * ones through Wine's own translation (wine_get_dos_file_name, looked up
 * at run time: Windows has no such thing). A folder is listed through its
 * handle (FileIdBothDirectoryInfo), which gives for each name the file
 * number and times of the file the name finally leads to: a folder is
 * opened, a device never. A name leading nowhere (a link to a device that
 * is gone) Wine leaves out of the listing.
 */
#include "wine_serial_devices.h"

#include <cstring>

#include <windows.h>

#include "port_check.h"

namespace {

// The calling convention must match Wine's: this function is cdecl, unlike the WINAPI one below,
// and a mismatch would upset the stack in a 32-bit program.
typedef WCHAR*(CDECL* dos_name_fn)(const char*);
typedef BOOL(WINAPI* file_info_fn)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, void*, DWORD);

std::string environment(const char* name)
{
    char value[MAX_PATH] = "";
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    // A missing variable and one too long for the buffer both give an empty string, never a
    // cut-off value.
    return n > 0 && n < sizeof value ? std::string(value) : std::string();
}

/* the Windows path of a Linux one, as Wine translates it; empty where it
   does not */
std::wstring dos_path(const std::string& unix_path)
{
    const auto dos_name = reinterpret_cast<dos_name_fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    // On Windows the function is missing and the result is empty, so list_folder reports failure
    // for any folder.
    WCHAR* wide = dos_name ? dos_name(unix_path.c_str()) : nullptr;
    if (!wide)
        return std::wstring();
    std::wstring path = wide;
    // Wine allocates the text on the process heap and leaves freeing it to the caller, which is
    // why it is copied first.
    HeapFree(GetProcessHeap(), 0, wide);
    return path;
}

// Keeps ASCII and turns each other unit into "?". The length is passed in because names in a
// directory listing have no closing zero.
std::string narrow(const WCHAR* text, size_t length)
{
    std::string s;
    for (size_t i = 0; i < length; ++i)
        s += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return s;
}

struct listed_file {
    std::string name;
    bool folder;
    device_identity id;
};

/* the names in a Linux folder; false when it cannot be listed */
bool list_folder(const std::string& unix_folder, std::vector<listed_file>& files)
{
    const auto file_info = reinterpret_cast<file_info_fn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFileInformationByHandleEx")));
    const std::wstring folder = dos_path(unix_folder);
    if (!file_info || folder.empty())
        return false;
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW does not open a folder. Sharing everything
    // keeps the listing from hindering other programs.
    HANDLE h = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // The entries hold 64-bit fields, hence the alignment. Being static keeps 64 KB off the stack,
    // and thread_local gives each thread its own buffer. The next listing overwrites it, so
    // whatever is kept must be copied out.
    alignas(8) static thread_local char buffer[64 * 1024];
    // The first call starts the scan from the top and later ones continue it. Repeating the
    // restart class would return the first block forever.
    FILE_INFO_BY_HANDLE_CLASS cls = FileIdBothDirectoryRestartInfo;
    while (file_info(h, cls, buffer, sizeof buffer)) {
        cls = FileIdBothDirectoryInfo;
        const char* at = buffer;
        for (;;) {
            const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            listed_file f;
            // FileNameLength counts bytes: 14 bytes are the 7 characters of "ttyUSB0".
            f.name = narrow(e->FileName, e->FileNameLength / sizeof(WCHAR));
            f.folder = (e->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            f.id.file_id = static_cast<unsigned long long>(e->FileId.QuadPart);
            f.id.changed = static_cast<unsigned long long>(e->ChangeTime.QuadPart);
            f.id.written = static_cast<unsigned long long>(e->LastWriteTime.QuadPart);
            f.id.accessed = static_cast<unsigned long long>(e->LastAccessTime.QuadPart);
            if (f.name != "." && f.name != "..")
                files.push_back(f);
            if (e->NextEntryOffset == 0)
                break;
            // The offset counts from the current entry, not from the start of the buffer, and 0
            // marks the last entry of the block.
            at += e->NextEntryOffset;
        }
    }
    CloseHandle(h);
    return true;
}

// A string shorter than head does not match, and an empty head matches everything, which the by-id
// and by-path folders rely on.
bool starts_with(const std::string& s, const char* head) { return s.compare(0, strlen(head), head) == 0; }

// Appends the matching names of one folder. A folder that cannot be listed adds nothing, and that
// is no error.
void add_folder(wine_serial_view& v, const std::string& folder, device_name_kind kind, const char* head)
{
    std::vector<listed_file> files;
    if (!list_folder(folder, files))
        return;
    for (const listed_file& f : files)
        if (!f.folder && starts_with(f.name, head))
            v.names.push_back({kind, folder + "/" + f.name, f.id});
}

/* the prefix's own folder: $WINEPREFIX, or ~/.wine */
std::string prefix_folder()
{
    const std::string prefix = environment("WINEPREFIX");
    if (!prefix.empty())
        return prefix;
    const std::string home = environment("HOME");
    return home.empty() ? std::string() : home + "/.wine";
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // A slash at the very start means the root itself: "/dev/ttyUSB0" gives "/dev", but "/ttyUSB0"
    // gives "/" rather than an empty string.
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

/* what a Ports value leads to: found in its folder's listing, or not */
void resolve(com_binding& b, const std::string& dosdevices)
{
    std::string path = b.target;
    if (path.empty() || path[0] != '/')
        path = dosdevices + "/" + path;   /* Wine makes the value the target of dosdevices/comN */
    std::vector<listed_file> files;
    // The target's folder is listed, not the target opened, so the device stays untouched. If the
    // listing fails or lacks the name, found is not set.
    if (!list_folder(folder_of(path), files))
        return;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (const listed_file& f : files)
        if (f.name == name) {
            b.found = true;
            b.id = f.id;
        }
}

void read_ports_key(wine_serial_view& v, const std::string& dosdevices)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wine\\Ports", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char name[256], data[MAX_PATH + 1];
        // Set anew on every round, because the call replaces both sizes with the lengths it
        // returned. The spare byte in data is for the closing zero added below.
        DWORD name_size = sizeof name, data_size = sizeof data - 1, type = 0;
        const LONG r = RegEnumValueA(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data), &data_size);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS || !looks_like_com_port(upper_case(name)))
            continue;
        // Recorded before the value is examined, so a COM name with an empty or unusable value
        // still counts as used when a free number is sought.
        v.ports_names.push_back(upper_case(name));
        data[data_size] = '\0';
        /* an empty value takes the name away: it leads nowhere */
        if ((type != REG_SZ && type != REG_EXPAND_SZ) || data[0] == '\0')
            continue;
        com_binding b;
        b.com = upper_case(name);
        b.from_ports = true;
        b.target = data;
        resolve(b, dosdevices);
        v.bindings.push_back(b);
    }
    RegCloseKey(key);
}

void read_dosdevices(wine_serial_view& v, const std::string& dosdevices)
{
    std::vector<listed_file> files;
    if (!list_folder(dosdevices, files))
        return;
    for (const listed_file& f : files) {
        const std::string com = upper_case(f.name);
        if (!looks_like_com_port(com))
            continue;
        // Recorded before the folder test, so a name kept unused by a folder is not offered as
        // free.
        v.dosdevices_names.push_back(com);
        /* a folder in a link's place is Wine's way to keep a name unused */
        if (f.folder)
            continue;
        com_binding b;
        b.com = com;
        b.from_ports = false;
        // No resolve is needed: the listing leaves out links that lead nowhere, and the identity
        // it gives is already that of the file behind the link.
        b.found = true;
        b.id = f.id;
        v.bindings.push_back(b);
    }
}

void read_serialcomm(wine_serial_view& v)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char name[256], data[256];
        DWORD name_size = sizeof name, data_size = sizeof data - 1, type = 0;
        const LONG r = RegEnumValueA(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data), &data_size);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS || type != REG_SZ)
            continue;
        data[data_size] = '\0';
        // In this key the value's data is the COM name and the value's own name is the device, so
        // data is what gets stored.
        v.serialcomm_names.push_back(upper_case(data));
    }
    RegCloseKey(key);
}

}

wine_serial_view read_wine_serial_view()
{
    wine_serial_view v;
    v.devices_folder = environment("KARVI_GERAETE_ORDNER");
    if (v.devices_folder.empty())
        v.devices_folder = "/dev";
    // Trailing slashes go so that joined paths have just one: "/dev/" becomes "/dev". The size
    // test keeps a bare "/" from becoming empty.
    while (v.devices_folder.size() > 1 && v.devices_folder.back() == '/')
        v.devices_folder.pop_back();
    std::vector<listed_file> top;
    // A failure here only leaves names empty. The registry lists and dosdevices are still read
    // below.
    v.readable = list_folder(v.devices_folder, top);
    if (v.readable) {
        add_folder(v, v.devices_folder + "/serial/by-id", name_by_id, "");
        add_folder(v, v.devices_folder + "/serial/by-path", name_by_path, "");
        // Only these two name families are taken from the top folder. One device may thus appear
        // by id, by path and as a tty, and the identity in each entry ties those names together.
        for (const listed_file& f : top)
            if (!f.folder && (starts_with(f.name, "ttyUSB") || starts_with(f.name, "ttyACM")))
                v.names.push_back({name_tty, v.devices_folder + "/" + f.name, f.id});
    }
    const std::string prefix = prefix_folder();
    const std::string dosdevices = prefix.empty() ? std::string() : prefix + "/dosdevices";
    // Read even when the prefix is unknown, since absolute targets need no dosdevices folder. It
    // comes before read_dosdevices because bindings promises that order.
    read_ports_key(v, dosdevices);
    if (!dosdevices.empty())
        read_dosdevices(v, dosdevices);
    read_serialcomm(v);
    return v;
}

unsigned long write_wine_port(unsigned number, const std::string& path)
{
    HKEY key;
    // Creates the key when it does not exist yet, and asks only for the right to set values.
    LONG r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wine\\Ports", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                             nullptr);
    if (r != ERROR_SUCCESS)
        return static_cast<unsigned long>(r);
    // The number is used as given, so 5 writes the value COM5 and replaces one already there.
    // Choosing a free number is the caller's part.
    const std::string name = "COM" + std::to_string(number);
    r = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
    return static_cast<unsigned long>(r);
}
