/*
 * run_program.h: CreateProcessA and a wait for that process.
 */
#include "run_program.h"

#include <windows.h>

int run_line(std::string line)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // Without a separate application name, Windows takes the program from the first word of the
    // line, so run_program quotes a path that may hold spaces.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    const DWORD waited = WaitForSingleObject(pi.hProcess, 90000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // After a time-out the code is only STILL_ACTIVE (259), so it counts just when the wait saw
    // the end.
    return waited == WAIT_OBJECT_0 ? static_cast<int>(code) : -2;
}

int run_program(const std::string& path, const std::string& arguments)
{
    return run_line("\"" + path + "\" " + arguments);
}
