/*
 * Reading and writing a whole file; see whole_file.h.
 */
#include "whole_file.h"

#include <windows.h>

#include <gtest/gtest.h>

const char missing_file[] = "<missing>";

// A missing file reads as missing_file and an empty one as "", so a comparison before and after
// tells the two apart.
std::string read_whole_file(const std::string& path)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return missing_file;
    std::string content;
    // Static to keep 64 KB off the stack; all calls share it, so two threads must not read at
    // once.
    static char buffer[65536];
    DWORD n = 0;
    // At the end of the file ReadFile succeeds with n = 0, which ends the loop.
    while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0)
        content.append(buffer, n);
    CloseHandle(f);
    return content;
}

void write_whole_file(const std::string& path, const std::string& content, const char* file, int line)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    const bool ok = f != INVALID_HANDLE_VALUE &&
                    WriteFile(f, content.data(), static_cast<DWORD>(content.size()), &n, nullptr) &&
                    n == content.size();
    // Read before CloseHandle, which may replace the thread's last error.
    const DWORD error = GetLastError();
    if (f != INVALID_HANDLE_VALUE)
        CloseHandle(f);
    // This records a fatal failure under the caller's file and line but does not itself return
    // from the caller.
    if (!ok)
        GTEST_MESSAGE_AT_(file, line, ("cannot write " + path + ", error " + std::to_string(error)).c_str(),
                          ::testing::TestPartResult::kFatalFailure);
}

std::map<std::string, std::string> folder_files(const std::string& folder)
{
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAA found;
    // A folder that cannot be searched gives the same empty map as one without files.
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files[found.cFileName] = read_whole_file(folder + "\\" + found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return files;
}
