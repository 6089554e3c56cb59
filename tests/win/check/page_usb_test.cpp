// The USB page: the host's copy of Zendro40.DLL found and the others
// flagged, and a copy the host cannot load never called found.
#include "check_window_fixture.h"

#include <cstring>
#include <string>

#include "program_folder.h"

namespace check_window_testing {
namespace {

// Lays out a host folder on disk, names its Karvi.exe in the registry value KarviProgramm, then
// has the USB page check and compares the report's text. Folder and value are in place before the
// page is selected, so they are there whichever step reads them.
TEST_F(check_window_test, usb_page_finds_the_hosts_copy_and_flags_the_others)
{
    /* a host program folder with the practice box's library in it */
    const std::string host = "C:\\karvi_host_test";
    CreateDirectoryA(host.c_str(), nullptr);
    write_ini(host.c_str(), "");   /* any file will do as the host's program */
    // write_ini names its file comZendro.INI, so the file is renamed to become the program; the
    // replace flag lets a Karvi.exe left by an aborted run be overwritten.
    MoveFileExA((host + "\\comZendro.INI").c_str(), (host + "\\Karvi.exe").c_str(), MOVEFILE_REPLACE_EXISTING);
    CopyFileA(program_file("practice_box.dll").c_str(), (host + "\\Zendro40.DLL").c_str(), FALSE);
    HKEY key;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KARVI\\Interface-Pruefung", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                    nullptr);
    const std::string program = host + "\\Karvi.exe";
    // The size counts the terminating null, as REG_SZ data must include it.
    RegSetValueExA(key, "KarviProgramm", 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                   static_cast<DWORD>(program.size() + 1));
    RegCloseKey(key);

    select_page(page_usb);
    click(id_usb_check);
    const std::string t = control_text(id_usb_report);
    // The report is already copied into t, so the traces can go before the expectations. The files
    // go first, because RemoveDirectoryA removes only an empty folder.
    DeleteFileA((host + "\\Zendro40.DLL").c_str());
    DeleteFileA(program.c_str());
    RemoveDirectoryA(host.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KARVI\\Interface-Pruefung");

    EXPECT_NE(t.find("Karvi-Programm: C:\\karvi_host_test\\Karvi.exe"), std::string::npos) << t;
    // Folder, kind and verdict are matched as one string, so the verdict has to stand under this
    // very copy and not under another one in the list.
    EXPECT_NE(t.find("1. Programmordner von Karvi: C:\\karvi_host_test\r\n   da, eine 32-Bit-DLL: Karvi kann sie "
                     "laden; das ist die Übungsbox, kein USB-Interface\r\n   Diese Kopie lädt Karvi."),
              std::string::npos) << t;
    /* the simulated Zendro40.DLL beside this test program is one only the
       check program would find */
    EXPECT_NE(t.find("Achtung: Ordner dieses Prüfprogramms"), std::string::npos) << t;
    EXPECT_NE(t.find("Achtung: Ordner dieses Prüfprogramms"), std::string::npos) << t;
    EXPECT_NE(t.find("da, eine 32-Bit-DLL. Karvi sucht dort nicht."), std::string::npos) << t;
    EXPECT_NE(t.find("Karvi lädt die Übungsbox"), std::string::npos) << t;
}

/* the head of a DLL for the machine given: enough for the page to read
   its kind */
std::string dll_head(WORD machine)
{
    // Fields not set below stay zero, among them the number of sections.
    std::string head(512, '\0');
    head[0] = 'M';
    head[1] = 'Z';
    // The field at 0x3C holds the PE header's offset, here 0x40, right behind the 64-byte DOS
    // header. It is four bytes, little-endian; the other three are already zero.
    head[0x3C] = 0x40;
    memcpy(&head[0x40], "PE\0\0", 4);
    // The machine is the first field after the four-byte signature: 0x40 + 4 = 0x44.
    memcpy(&head[0x44], &machine, 2);
    const WORD characteristics = 0x2102;   /* a DLL, executable, 32-bit words */
    // The characteristics lie 18 bytes into the file header: 0x44 + 0x12 = 0x56.
    memcpy(&head[0x56], &characteristics, 2);
    return head;
}

// The same arrangement as the test above, but with a made-up DLL head in place of the practice
// box.
TEST_F(check_window_test, usb_page_never_calls_a_copy_karvi_cannot_load_found)
{
    const std::string host = "C:\\karvi_host_64";
    CreateDirectoryA(host.c_str(), nullptr);
    const std::string program = host + "\\Karvi.exe", copy = host + "\\Zendro40.DLL";
    HKEY key;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KARVI\\Interface-Pruefung", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                    nullptr);
    RegSetValueExA(key, "KarviProgramm", 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                   static_cast<DWORD>(program.size() + 1));
    RegCloseKey(key);
    // Writes by explicit length, so the zero bytes of a DLL head survive; CREATE_ALWAYS empties a
    // file left from before.
    auto put = [](const std::string& path, const std::string& bytes) {
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n = 0;
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
        CloseHandle(f);
    };
    put(program, "any file will do as the host's program");
    // 0x8664 is the x64 machine type. The head keeps its 32-bit-words flag, so the 64-bit verdict
    // expected below cannot rest on that flag.
    put(copy, dll_head(0x8664));

    select_page(page_usb);
    click(id_usb_check);
    const std::string t = control_text(id_usb_report);
    DeleteFileA(copy.c_str());
    DeleteFileA(program.c_str());
    RemoveDirectoryA(host.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KARVI\\Interface-Pruefung");

    EXPECT_NE(t.find("1. Programmordner von Karvi: C:\\karvi_host_64\r\n   da, aber eine 64-Bit-DLL: Karvi (32 Bit) "
                     "kann sie nicht laden\r\n   An dieser Kopie scheitert Karvi"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Karvi kann usbZendro40.dll nicht laden: die erste Zendro40.DLL, auf die Windows für Karvi "
                     "stößt, C:\\karvi_host_64\\Zendro40.DLL, ist eine 64-Bit-DLL, und Karvi ist ein 32-Bit-Programm. "
                     "Ersetzen Sie diese Datei durch die 32-Bit-Zendro40.DLL des USB-Interfaces."),
              std::string::npos)
        << t;
    // Both phrases must be absent from the whole report, not just from this copy's entry.
    EXPECT_EQ(t.find("Karvi findet Zendro40.DLL"), std::string::npos) << t;
    EXPECT_EQ(t.find("Diese Kopie lädt Karvi"), std::string::npos) << t;
}

}
}
