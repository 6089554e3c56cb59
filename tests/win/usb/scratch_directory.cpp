/*
 * The scratch directory of the loading tests; see scratch_directory.h.
 */
#include "scratch_directory.h"

#include "program_folder.h"

#include <stdio.h>
#include <string.h>

#include <windows.h>

scratch_directory::scratch_directory()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    char name[MAX_PATH];
    // GetTempPathA's result ends in a backslash, so the format puts none before the name; process
    // id and tick count keep runs apart.
    snprintf(name, sizeof name, "%susb_test_%lu_%lu", temp, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryA(name, nullptr);
    path = name;
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    previous_directory = current;
    SetCurrentDirectoryA(path.c_str());
}

scratch_directory::~scratch_directory()
{
    // Windows does not remove a directory that is the process's current one, so the test moves out
    // first.
    SetCurrentDirectoryA(previous_directory.c_str());
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path_of("*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Only plain files are deleted, and RemoveDirectoryA takes only an empty directory. A
            // library copied here must be unloaded by now, since a loaded one cannot be deleted.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA(path_of(found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

bool scratch_directory::add_from_program_directory(const char* name, const char* as)
{
    const std::string folder = program_folder();
    // The name is appended directly, so program_folder() has to end in a separator. An existing
    // file of the new name is overwritten.
    return !folder.empty() && CopyFileA((folder + name).c_str(), path_of(as).c_str(), FALSE) != 0;
}

std::string scratch_directory::path_of(const char* name) const
{
    return path + "\\" + name;
}
