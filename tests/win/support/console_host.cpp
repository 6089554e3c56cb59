/*
 * The host console as a second program; see console_host.h. Its output
 * goes to a file in the prefix's temporary folder (the program folder is
 * shared by the runs in both kinds of Windows), which is read as it grows.
 */
#include "console_host.h"

#include <stdio.h>

#include "program_folder.h"

console_host::~console_host()
{
    // The console must be gone first: its output handle was opened without FILE_SHARE_DELETE, so
    // the file could not be deleted while it runs.
    kill();
    if (!output_.empty())
        DeleteFileA(output_.c_str());
}

bool console_host::start()
{
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    // The process id keeps apart the output files of test programs running at the same time.
    output_ = std::string(temp) + "console_host_" + std::to_string(GetCurrentProcessId()) + ".txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(output_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    HANDLE read_end = nullptr;
    if (!CreatePipe(&read_end, &input_, &inherit, 0)) {
        CloseHandle(out);
        return false;
    }
    // If the console inherited the write end too, closing input_ in end() would not bring it the
    // end of its input.
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);   /* the console's end only */
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = read_end;
    si.hStdOutput = si.hStdError = out;
    const std::string folder = program_folder();
    std::string command = "\"" + folder + "host_console.exe\" --print-messages --echo comZendro.dll";
    const bool ok = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                   folder.c_str(), &si, &process_) != 0;
    // The console has its own copies by now. With read_end closed here, a write in send() fails
    // once the console is gone instead of filling a pipe without a reader.
    CloseHandle(out);
    CloseHandle(read_end);
    return ok;
}

bool console_host::send(const std::string& line)
{
    const std::string text = line + "\r\n";
    DWORD written = 0;
    // False before start() and after end(), when input_ is null, and for a short write.
    return input_ && WriteFile(input_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

std::string console_host::printed() const
{
    std::string text;
    FILE* f = fopen(output_.c_str(), "rb");
    if (!f)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

bool console_host::wait_for(const char* text, DWORD limit_ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        // Searches the whole output from its beginning, so text printed before the call counts
        // too. Looking before the time check gives even a limit of 0 one look.
        if (printed().find(text) != std::string::npos)
            return true;
        // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        if (GetTickCount() - start >= limit_ms)
            return false;
        Sleep(20);   /* another process's output, not the simulator */
    }
}

bool console_host::end(DWORD limit_ms)
{
    if (!process_.hProcess)
        return true;
    send("ende");
    CloseHandle(input_);
    input_ = nullptr;
    const bool ended = WaitForSingleObject(process_.hProcess, limit_ms) == WAIT_OBJECT_0;
    if (!ended)
        kill();
    close_process();
    return ended;
}

void console_host::kill()
{
    if (process_.hProcess) {
        TerminateProcess(process_.hProcess, 99);
        // TerminateProcess only starts the end; the wait lets Windows release the console's
        // handles before a test goes on.
        WaitForSingleObject(process_.hProcess, 20000);
    }
    close_process();
}

void console_host::close_process()
{
    if (input_)
        CloseHandle(input_);
    input_ = nullptr;
    if (process_.hThread)
        CloseHandle(process_.hThread);
    if (process_.hProcess)
        CloseHandle(process_.hProcess);
    // Zeroed so that a later kill(), such as the destructor's after end(), finds nothing to do.
    process_ = {};
}
