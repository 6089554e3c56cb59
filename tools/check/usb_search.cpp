/*
 * Looking for Zendro40.DLL along the host's DLL search order, and reading
 * each copy's header and version resource (practice_box_file.h).
 */
#include "usb_search.h"

#include <windows.h>

#include <vector>

#include "driver_setup.h"
#include "pe_header.h"
#include "practice_box_file.h"
#include "usb_verdict.h"

namespace {

// find_host_program and remember_host_program share this key and value. If one side used other
// names, the teacher's choice would be stored but never read back.
const char memory_key[] = "Software\\KARVI\\Interface-Pruefung";
const char memory_value[] = "KarviProgramm";
const char host_file[] = "Karvi.exe";
const char vendor_file[] = "Zendro40.DLL";

// Cuts at the last separator of either kind: "C:\Karvi\Karvi.exe" gives "C:\Karvi". A path without
// a separator gives an empty string, which usb_report treats as an unknown program folder.
std::string folder_of(const std::string& path)
{
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Ignores case, as Windows file names do. An empty folder equals nothing, so an unknown driver
// directory and an unknown program folder do not count as the same place. Only the text is
// compared, so two spellings of one folder differ.
bool same_folder(const std::string& a, const std::string& b)
{
    return !a.empty() && !b.empty() && lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

std::string environment(const char* name)
{
    char value[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA(name, value, MAX_PATH);
    // The call returns 0 for a missing variable and the needed size, at least MAX_PATH here, for a
    // value too long for the buffer. Both become empty, so a cut-off path is never used.
    return n > 0 && n < MAX_PATH ? std::string(value) : std::string();
}

bool is_64bit_windows()
{
    BOOL wow64 = FALSE;
    typedef BOOL(WINAPI * is_wow64_t)(HANDLE, PBOOL);
    // Looked up at run time, so the program still starts where kernel32 lacks the function. A
    // missing function counts as 32-bit Windows.
    const auto is_wow64 = reinterpret_cast<is_wow64_t>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
    return is_wow64 && is_wow64(GetCurrentProcess(), &wow64) && wow64;
}

/* the copy in folder, if there is one: its kind and whether it is our
   practice box */
vendor_copy read_copy(const std::string& folder)
{
    // The defaults already describe a missing copy, so the early return below needs to set nothing
    // but the folder.
    vendor_copy c;
    c.folder = folder;
    const std::string path = folder + "\\" + vendor_file;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return c;
    c.present = true;
    // Only the first 4096 bytes are judged. If the read fails n stays 0, and pe_kind_of is told
    // that no byte of the buffer is valid.
    uint8_t head[4096];
    DWORD n = 0;
    ReadFile(f, head, sizeof head, &n, nullptr);
    CloseHandle(f);
    c.kind = pe_kind_of(head, n);
    c.practice = is_practice_box(path);
    return c;
}

}

std::string find_host_program()
{
    char remembered[MAX_PATH] = "";
    // One byte less than the buffer, because a registry string need not end in a zero and one is
    // added below.
    DWORD size = sizeof remembered - 1, type = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, memory_key, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        if (RegQueryValueExA(key, memory_value, nullptr, &type, reinterpret_cast<BYTE*>(remembered), &size) !=
                ERROR_SUCCESS || type != REG_SZ)
            remembered[0] = '\0';
        // When the stored value is too long, size comes back as the length it would need, beyond
        // the buffer. The index is therefore held to the last byte.
        remembered[size < sizeof remembered ? size : sizeof remembered - 1] = '\0';
        RegCloseKey(key);
    }
    // A remembered path counts only while the file is still there. After a move or an uninstall
    // the usual folders are searched instead.
    if (remembered[0] && file_exists(remembered))
        return remembered;
    std::vector<std::string> folders;
    // In a 32-bit process on 64-bit Windows, ProgramFiles names the (x86) folder too, and only
    // ProgramW6432 gives the 64-bit one. A folder listed twice does no harm, since the first hit
    // ends the search.
    for (const char* variable : {"ProgramFiles(x86)", "ProgramFiles", "ProgramW6432"}) {
        const std::string base = environment(variable);
        if (!base.empty())
            folders.push_back(base + "\\Karvi");
    }
    const std::string drive = environment("SystemDrive");
    folders.push_back(drive + "\\Karvi");
    folders.push_back(drive + "\\Programme\\Karvi");
    for (const auto& folder : folders)
        if (file_exists(folder + "\\" + host_file))
            return folder + "\\" + host_file;
    return std::string();
}

void remember_host_program(const std::string& path)
{
    HKEY key;
    // Opens the key or creates it. On failure the choice is simply not kept, and the next search
    // goes through the usual folders.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, memory_key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // The size of a REG_SZ value includes its closing zero, hence the + 1.
    RegSetValueExA(key, memory_value, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
}

std::string usb_report(const std::string& host_program, const std::string& driver_directory)
{
    const bool wow64 = is_64bit_windows();
    std::string t = "Wo Karvi die Bibliothek Zendro40.DLL des USB-Interfaces findet";
    t += wow64 ? " (64-Bit-Windows: Karvi ist ein 32-Bit-Programm):\r\n\r\n" : ":\r\n\r\n";

    struct place { std::string folder, label, why_not_the_host = std::string(); };
    // The order of the entries is the order in which Windows searches. The numbering in the report
    // and the choice of the copy taken both rest on it, so a new place must go in at its true
    // rank.
    std::vector<place> host_places;
    const std::string host_folder = folder_of(host_program);
    if (!host_folder.empty())
        host_places.push_back({host_folder, "Programmordner von Karvi"});
    char system[MAX_PATH] = "";
    if (wow64) {
        // Windows redirects a 32-bit program from System32 to SysWOW64. Naming the real folder
        // shows the teacher where the file actually lies.
        GetSystemWow64DirectoryA(system, MAX_PATH);
        host_places.push_back({system, "Systemordner für 32-Bit-Programme (SysWOW64)"});
    } else {
        GetSystemDirectoryA(system, MAX_PATH);
        host_places.push_back({system, "Systemordner (System32)"});
    }
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    host_places.push_back({std::string(windows) + "\\System", "alter Systemordner (System)"});
    host_places.push_back({windows, "Windows-Ordner"});

    // Runs parallel to host_places: copies[i] is what was found in host_places[i], so the index
    // taken is valid for both.
    std::vector<vendor_copy> copies;
    for (const auto& p : host_places)
        copies.push_back(read_copy(p.folder));
    const int taken = copy_the_host_takes(copies);
    for (size_t i = 0; i < host_places.size(); ++i) {
        t += std::to_string(i + 1) + ". " + host_places[i].label + ": " + host_places[i].folder + "\r\n   " +
             copy_text(copies[i], true) + "\r\n";
        // With no copy present taken is -1 and matches no i, so neither sentence appears.
        if (static_cast<int>(i) == taken)
            t += copies[i].kind == pe_dll_i386 ? "   Diese Kopie lädt Karvi.\r\n"
                                               : "   An dieser Kopie scheitert Karvi: Windows nimmt sie als erste.\r\n";
    }
    if (host_folder.empty())
        t += "\r\nDas Karvi-Programm wurde in den üblichen Ordnern nicht gefunden. Zeigen Sie es mit "
             "„Karvi-Programm wählen …“, dann wird auch sein Programmordner geprüft.\r\n";

    /* copies that Windows does not offer the host */
    std::vector<place> other_places;
    // The places from here on only produce warnings. Their copies are not added to copies, so they
    // cannot change the verdict at the end.
    const std::string own = own_folder();
    bool own_is_host_place = false;
    for (const auto& p : host_places)
        own_is_host_place = own_is_host_place || same_folder(p.folder, own);
    /* the Live page loads usbZendro40.dll from the driver directory, and
       its Zendro40.DLL from beside it */
    const char live_note[] = "Karvi sucht dort nicht (nur die Seite „Live“ dieses Prüfprogramms nimmt sie)";
    // When both are one folder it gets a single entry naming both roles, so its copy is not
    // reported twice.
    const bool own_is_driver_directory = same_folder(driver_directory, own);
    if (!own_is_host_place)
        other_places.push_back(own_is_driver_directory
                                   ? place{own, "Ordner dieses Prüfprogramms und Treiberordner (LOGOTreiber)", live_note}
                                   : place{own, "Ordner dieses Prüfprogramms", "Karvi sucht dort nicht"});
    if (!driver_directory.empty() && !own_is_driver_directory && !same_folder(driver_directory, host_folder))
        other_places.push_back({driver_directory, "Treiberordner (LOGOTreiber)", live_note});
    // Sysnative is the alias through which a 32-bit process reaches the real System32. Asking for
    // System32 itself would read the SysWOW64 copy a second time.
    if (wow64)
        other_places.push_back({std::string(windows) + "\\Sysnative",
                                "System32 für 64-Bit-Programme", "Diese Kopie finden nur 64-Bit-Programme, Karvi nicht"});
    t += "\r\n";
    for (const auto& p : other_places) {
        const vendor_copy c = read_copy(p.folder);
        if (c.present)
            t += "Achtung: " + p.label + " (" + p.folder + "): " + copy_text(c, false) + ". " + p.why_not_the_host +
                 ".\r\n";
    }
    return t + "\r\n" + host_verdict(copies, host_folder);
}
