/*
 * The failed start's message box; see start_failure.h. The buffers are
 * static: the host calls one command at a time, and nothing is allocated.
 */
#include "start_failure.h"

#include <windows.h>

#include "host_message.h"

namespace {

/* Wine's ntdll exports its version; Windows' has no such name. Under
   Wine a COM port is a Linux device, which only the group dialout may
   open. */
bool under_wine(void)
{
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}

void show_start_failure(start_failure_kind kind, unsigned long error, const char* port, const char* ini_path)
{
    /* the bare file name is read from the Windows folder: show that one */
    static char in_folder[MAX_PATH + 32];
    const char* file = ini_path;
    if (settings_path_is_bare(ini_path)) {
        char folder[MAX_PATH];
        const UINT n = GetWindowsDirectoryA(folder, sizeof folder);
        if (n != 0 && n < sizeof folder) {
            settings_file_in_folder(folder, ini_path, in_folder, sizeof in_folder);
            file = in_folder;
        }
    }
    const DWORD attributes = GetFileAttributesA(file);
    const bool missing = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;

    const start_failure failure = {kind, error, port, under_wine(), file, missing};
    static char text[start_failure_text_size];
    start_failure_text(failure, text);
    show_host_message(text);
}
