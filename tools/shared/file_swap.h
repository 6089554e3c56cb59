/*
 * Replacing a set of files all at once or not at all, for the setup's
 * helper and the check program's Installieren. A driver that Karvi has
 * loaded cannot be overwritten, and a copy that stopped half-way would
 * leave a new comZendro.dll beside an old usbZendro40.dll: so every
 * target is checked first, the old files are moved aside, the new ones
 * copied in, and on any failure the old ones are put back.
 */
#ifndef FILE_SWAP_H
#define FILE_SWAP_H

#include <string>
#include <vector>

struct file_pair {
    std::string source;   /* the new file */
    std::string target;   /* where it goes; may exist */
};

enum swap_outcome { swap_done = 0, swap_not_writable = 4, swap_in_use = 5 };

struct swap_result {
    swap_outcome outcome = swap_done;
    std::string file;          /* the target that stopped it */
    unsigned long error = 0;   /* Windows' error for it */
};

/* in use: another program has the file open or loaded (Windows refuses
   to open it for writing with every sharing flag) */
bool file_in_use(const std::string& path, unsigned long* error);

swap_result swap_files(const std::vector<file_pair>& pairs);

#endif
