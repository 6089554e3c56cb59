/*
 * The all-or-nothing file swap (see file_swap.h). The old
 * file is renamed to NAME.alt beside itself rather than deleted, so that
 * putting it back is a rename again and cannot fail for want of space.
 */
#include "file_swap.h"

#include <windows.h>

// Replaces a set of files in three passes: test every existing target, then move each old file
// aside and copy the new one in, then delete the old ones. The first pass changes nothing, so a
// locked file found there needs no undoing. A failure in the second pass restores the current pair
// on the spot and the earlier ones through put_back.
bool file_in_use(const std::string& path, unsigned long* error)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        CloseHandle(f);
        return false;
    }
    *error = GetLastError();
    return *error == ERROR_SHARING_VIOLATION || *error == ERROR_LOCK_VIOLATION || *error == ERROR_USER_MAPPED_FILE;
}

namespace {

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string aside(const std::string& target)
{
    return target + ".alt";
}

/* undoes pairs [0, done): the new file goes, the old one comes back */
void put_back(const std::vector<file_pair>& pairs, const std::vector<bool>& had_old, size_t done)
{
    // Runs from the last finished pair back to the first; a target that had no old file is just
    // deleted.
    while (done-- > 0) {
        const std::string& target = pairs[done].target;
        DeleteFileA(target.c_str());
        if (had_old[done])
            MoveFileExA(aside(target).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

}

swap_result swap_files(const std::vector<file_pair>& pairs)
{
    swap_result r;
    std::vector<bool> had_old(pairs.size(), false);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const std::string& target = pairs[i].target;
        had_old[i] = exists(target);
        unsigned long error = 0;
        if (had_old[i] && file_in_use(target, &error)) {
            r.outcome = swap_in_use;
            r.file = target;
            r.error = error;
            return r;
        }
        // error stays 0 when the target could be opened, so any other value here is a refusal for
        // another reason than use, such as missing rights.
        if (had_old[i] && error != 0) {
            r.outcome = swap_not_writable;
            r.file = target;
            r.error = error;
            return r;
        }
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        const std::string& target = pairs[i].target;
        bool ok = true;
        if (had_old[i])
            ok = MoveFileExA(target.c_str(), aside(target).c_str(), MOVEFILE_REPLACE_EXISTING);
        if (ok && !CopyFileA(pairs[i].source.c_str(), target.c_str(), FALSE)) {
            ok = false;
            // Kept over the move back, which may set an error of its own; the code below reads
            // GetLastError for both the move and the copy.
            const DWORD error = GetLastError();
            if (had_old[i])
                MoveFileExA(aside(target).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
            SetLastError(error);
        }
        if (!ok) {
            r.error = GetLastError();
            r.outcome = r.error == ERROR_SHARING_VIOLATION || r.error == ERROR_LOCK_VIOLATION ? swap_in_use
                                                                                               : swap_not_writable;
            r.file = target;
            // Pair i is not included: its old file either never moved or is already back.
            put_back(pairs, had_old, i);
            return r;
        }
    }
    // Only now are the old files dispensable. One that cannot be deleted yet is marked for removal
    // at the next restart, and the swap still counts as done.
    for (size_t i = 0; i < pairs.size(); ++i)
        if (had_old[i] && !DeleteFileA(aside(pairs[i].target).c_str()))
            MoveFileExA(aside(pairs[i].target).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return r;
}
