/*
 * Looking for Zendro40.DLL along the host's DLL search order, and reading
 * each copy's header and version resource. Our practice box's library
 * names itself "Uebungsbox" in its version resource.
 */
#include "usb_search.h"

#include <windows.h>

#include <vector>

#include "driver_setup.h"
#include "pe_header.h"

namespace {

const char memory_key[] = "Software\\KARVI\\Interface-Pruefung";
const char memory_value[] = "KarviProgramm";
const char host_file[] = "Karvi.exe";
const char vendor_file[] = "Zendro40.DLL";

std::string folder_of(const std::string& path)
{
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool same_folder(const std::string& a, const std::string& b)
{
    return !a.empty() && !b.empty() && lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

std::string environment(const char* name)
{
    char value[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA(name, value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(value) : std::string();
}

bool is_64bit_windows()
{
    BOOL wow64 = FALSE;
    typedef BOOL(WINAPI * is_wow64_t)(HANDLE, PBOOL);
    const auto is_wow64 = reinterpret_cast<is_wow64_t>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
    return is_wow64 && is_wow64(GetCurrentProcess(), &wow64) && wow64;
}

std::string internal_name(const std::string& path)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return std::string();
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()))
        return std::string();
    struct translation { WORD language, code_page; } *t = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t), &length) ||
        length < sizeof *t)
        return std::string();
    char query[64];
    wsprintfA(query, "\\StringFileInfo\\%04x%04x\\InternalName", t->language, t->code_page);
    char* value = nullptr;
    if (!VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&value), &length) || !value)
        return std::string();
    return std::string(value);
}

/* one line about the copy in folder, if there is one; for_host: whether
   the host would load it, as far as its file goes */
std::string describe_copy(const std::string& folder, bool for_host, bool* found, bool* practice)
{
    const std::string path = folder + "\\" + vendor_file;
    *found = false;
    *practice = false;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return "nicht da";
    *found = true;
    uint8_t head[4096];
    DWORD n = 0;
    ReadFile(f, head, sizeof head, &n, nullptr);
    CloseHandle(f);
    std::string t;
    switch (pe_kind_of(head, n)) {
    case pe_dll_i386: t = for_host ? "da, eine 32-Bit-DLL: Karvi kann sie laden" : "da, eine 32-Bit-DLL"; break;
    case pe_dll_64bit: t = "da, aber eine 64-Bit-DLL: Karvi (32 Bit) kann sie nicht laden"; break;
    case pe_dll_other: t = "da, aber eine DLL für einen anderen Prozessor"; break;
    case pe_not_a_dll: t = "da, aber keine DLL"; break;
    case pe_not_a_program: t = "da, aber keine Programmdatei (beschädigt?)"; break;
    }
    if (internal_name(path) == "Uebungsbox") {
        *practice = true;
        t += "; das ist die Übungsbox, kein USB-Interface";
    }
    return t;
}

}

std::string find_host_program()
{
    char remembered[MAX_PATH] = "";
    DWORD size = sizeof remembered - 1, type = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, memory_key, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        if (RegQueryValueExA(key, memory_value, nullptr, &type, reinterpret_cast<BYTE*>(remembered), &size) !=
                ERROR_SUCCESS || type != REG_SZ)
            remembered[0] = '\0';
        remembered[size < sizeof remembered ? size : sizeof remembered - 1] = '\0';
        RegCloseKey(key);
    }
    if (remembered[0] && file_exists(remembered))
        return remembered;
    std::vector<std::string> folders;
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
    if (RegCreateKeyExA(HKEY_CURRENT_USER, memory_key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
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
    std::vector<place> host_places;
    const std::string host_folder = folder_of(host_program);
    if (!host_folder.empty())
        host_places.push_back({host_folder, "Programmordner von Karvi"});
    char system[MAX_PATH] = "";
    if (wow64) {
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

    bool host_finds = false, host_practice = false;
    int n = 1;
    for (const auto& p : host_places) {
        bool found = false, practice = false;
        const std::string line = describe_copy(p.folder, true, &found, &practice);
        t += std::to_string(n++) + ". " + p.label + ": " + p.folder + "\r\n   " + line + "\r\n";
        if (found && !host_finds) {
            host_finds = true;
            host_practice = practice;
            t += "   Diese Kopie lädt Karvi.\r\n";
        }
    }
    if (host_folder.empty())
        t += "\r\nDas Karvi-Programm wurde in den üblichen Ordnern nicht gefunden. Zeigen Sie es mit "
             "„Karvi-Programm wählen …“, dann wird auch sein Programmordner geprüft.\r\n";

    /* copies that Windows does not offer the host */
    std::vector<place> other_places;
    const std::string own = own_folder();
    bool own_is_host_place = false;
    for (const auto& p : host_places)
        own_is_host_place = own_is_host_place || same_folder(p.folder, own);
    if (!own_is_host_place)
        other_places.push_back(
            {own, "Ordner dieses Prüfprogramms", "Diese Kopie fände nur das Prüfprogramm, Karvi sucht dort nicht"});
    if (!driver_directory.empty() && !same_folder(driver_directory, own) && !same_folder(driver_directory, host_folder))
        other_places.push_back({driver_directory, "Treiberordner (LOGOTreiber)", "Karvi sucht dort nicht"});
    if (wow64)
        other_places.push_back({std::string(windows) + "\\Sysnative",
                                "System32 für 64-Bit-Programme", "Diese Kopie finden nur 64-Bit-Programme, Karvi nicht"});
    t += "\r\n";
    for (const auto& p : other_places) {
        bool found = false, practice = false;
        const std::string line = describe_copy(p.folder, false, &found, &practice);
        if (found)
            t += "Achtung: " + p.label + " (" + p.folder + "): " + line + ". " + p.why_not_the_host + ".\r\n";
    }
    if (host_practice)
        t += "\r\nKarvi lädt die Übungsbox: die Befehle an das USB-Interface gehen an ihr Fenster.\r\n";
    else
        t += host_finds ? "\r\nKarvi findet Zendro40.DLL.\r\n"
                        : "\r\nKarvi findet Zendro40.DLL nicht: usbZendro40.dll lädt dann gar nicht. Legen Sie "
                      "Zendro40.DLL in den Programmordner von Karvi.\r\n";
    return t;
}
