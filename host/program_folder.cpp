/*
 * Cuts the running executable's path after its last backslash and puts that in front of file
 * names.
 */
#include "program_folder.h"

#include <windows.h>

std::string program_folder()
{
    char path[MAX_PATH] = "";
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A result that fills the buffer means a truncated path.
    if (n == 0 || n >= sizeof path)
        return std::string();
    const std::string s(path, n);
    const size_t slash = s.find_last_of('\\');
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

std::string program_file(const char* name)
{
    // An empty folder leaves the bare name.
    return program_folder() + name;
}
