/*
 * The clean finish record for wine_run.sh; see finish_record.h.
 */
#include "finish_record.h"

#include <stdio.h>

#include <windows.h>

int record_finish(int exit_code)
{
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("WINE_RUN_FINISHED", path, sizeof path);
    // 0 means the variable is unset or empty. For a path that does not fit, the call returns the
    // size it needs, so the buffer holds nothing usable.
    if (n == 0 || n >= sizeof path)
        return exit_code;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return exit_code;
    char text[16];
    // Exit code 3 becomes the two bytes "3\n".
    const int length = snprintf(text, sizeof text, "%d\n", exit_code);
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
    return exit_code;
}
