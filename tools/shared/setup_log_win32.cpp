/*
 * append_to_setup_log (setup_log.h). The log is opened for appending and
 * shared, as the setup opens it, and a failure to write it is no failure
 * of the step it reports.
 */
#include "setup_log.h"

#include <windows.h>

void append_to_setup_log(const std::string& lines)
{
    char data[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("ProgramData", data, sizeof data);
    if (n == 0 || n >= sizeof data)
        return;
    const std::string folder = std::string(data) + "\\Karvi-Treiber";
    CreateDirectoryA(folder.c_str(), nullptr);
    HANDLE log = CreateFileA((folder + "\\setup.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        return;
    std::string text;
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find("\r\n", at);
        if (end == std::string::npos)
            end = lines.size();
        text += "MSI: " + lines.substr(at, end - at) + "\r\n";
        at = end + 2;
    }
    DWORD written = 0;
    WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(log);
}
