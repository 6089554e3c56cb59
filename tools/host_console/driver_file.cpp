/*
 * Finding and loading the driver file; see driver_file.h.
 */
#include "driver_file.h"

#include <stdint.h>

#include <algorithm>

#include <windows.h>

#include "pe_header.h"
#include "program_folder.h"
#include "system_dll.h"

namespace {

// Finds the driver file, loads it, and explains which copies of the vendor DLL a 32-bit process
// cannot load. driver_path turns a name into the full path that load_driver_file and
// wrong_vendor_copies expect. The folder helpers return a trailing backslash or an empty text, so
// callers can append a file name directly and must skip empty folders.
bool file_there(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string full_path_of(const std::string& name)
{
    char full[MAX_PATH] = "";
    const DWORD n = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    // When the buffer is too small, GetFullPathNameA returns the size it needs, not a length. The
    // test catches that as well as failure, and the name is then returned as given.
    return n > 0 && n < sizeof full ? std::string(full, n) : name;
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string system_folder()
{
    char folder[MAX_PATH] = "";
    const UINT n = GetSystemDirectoryA(folder, sizeof folder);
    return n > 0 && n < sizeof folder ? std::string(folder, n) + "\\" : std::string();
}

/* the kind of a file that is there; false when it cannot be read */
bool kind_of_file(const std::string& path, pe_kind& kind)
{
    // Sharing for reading and writing lets the file be opened even while another program has it
    // open for writing.
    const HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    uint8_t head[4096];
    DWORD n = 0;
    const BOOL read = ReadFile(f, head, sizeof head, &n, nullptr);
    CloseHandle(f);
    if (!read)
        return false;
    // Only the n bytes really read are passed on, since a file may be shorter than the buffer.
    kind = pe_kind_of(head, n);
    return true;
}

const char* kind_text(pe_kind kind, language lang)
{
    switch (kind) {
    case pe_dll_64bit:
        return say(lang, "eine 64-Bit-DLL", "a 64-bit DLL");
    case pe_dll_other:
        return say(lang, "eine DLL f\xFCr einen anderen Prozessor", "a DLL for another processor");
    case pe_not_a_dll:
        return say(lang, "keine DLL", "no DLL");
    case pe_not_a_program:
        return say(lang, "keine Programmdatei (besch\xE4" "digt?)", "no program file (damaged?)");
    case pe_dll_i386:
        // No wording is needed for this kind: wrong_vendor_copies stops at such a copy before it
        // asks for a text.
        break;
    }
    return "";
}

}

std::string driver_path(const std::string& name)
{
    // A name with a separator or drive colon already says where the file is, so no folders are
    // searched.
    if (name.find_first_of("\\/:") != std::string::npos)
        return full_path_of(name);
    // The first folder holding the file wins: the program's, then the current one, then the
    // system's.
    for (const std::string& folder : {program_folder(), full_path_of(".") + "\\", system_folder()})
        if (!folder.empty() && file_there(folder + name))
            return full_path_of(folder + name);
    return full_path_of(name);
}

bool load_driver_file(driver_library& driver, const std::string& full_path)
{
    return driver.take(load_driver_dll(full_path.c_str(), true));
}

std::vector<std::string> wrong_vendor_copies(const std::string& full_path, language lang)
{
    std::vector<std::string> out;
    /* where Windows looks for the driver's Zendro40.DLL, in its order */
    for (const std::string& folder : {folder_of(full_path), program_folder(), system_folder()}) {
        if (folder.empty())
            continue;
        const std::string copy = folder + "Zendro40.DLL";
        pe_kind kind;
        if (!file_there(copy) || !kind_of_file(copy, kind))
            continue;
        // The search ends at the first copy of the right kind, so unsuitable copies in later
        // folders are not mentioned, while those met earlier stay in the list.
        if (kind == pe_dll_i386)
            break;
        const std::string text =
            copy + say(lang, " ist ", " is ") + kind_text(kind, lang) +
            say(lang, ", die ein 32-Bit-Programm wie Karvi oder host_console nicht laden kann",
                ", which a 32-bit program such as the host or host_console cannot load");
        // The driver may lie in the program folder or the system folder, and the same copy would
        // then be reported twice.
        if (std::find(out.begin(), out.end(), text) == out.end())
            out.push_back(text);
    }
    return out;
}
