/*
 * Writing comZendro.INI on disk without ever leaving a damaged file: the
 * new text goes into a new file beside the old one, is checked and flushed,
 * and then replaces the old file in one step. The file as it was before
 * the first write is kept beside it (comZendro.INI.bak) and never
 * overwritten. The text goes out in code page 1252 with CR LF and no
 * byte-order mark, as the profile reader wants it, and is read back with
 * the driver's own two profile reads before the write counts as done.
 */
#ifndef INI_FILE_H
#define INI_FILE_H

#include <string>

enum ini_write_problem {
    ini_no_problem,
    ini_target_is_folder,   /* the path names a folder */
    ini_read_only,          /* the file is write-protected */
    ini_folder_missing,     /* the folder it belongs in does not exist */
    ini_not_decodable,      /* saved in a form that cannot be rewritten: detail says why */
    ini_call_failed,        /* a step failed: step says which, error what Windows said */
    ini_not_read_back,      /* the reader gave other settings: the old file was put back */
};

struct ini_write_result {
    bool written = false;
    unsigned long error = 0;    /* Windows' error of the call that failed; 0 when it gave none */
    std::string backup;         /* the .bak holding the file as before the first write; empty when none */
    bool backup_made = false;   /* that .bak was made by this write */
    bool needs_admin = false;   /* Windows refused for want of rights */
    ini_write_problem problem = ini_no_problem;
    std::string step;           /* the step that failed, a German sentence */
    std::string detail;         /* why a file was not rewritten */
    std::string note;           /* what changed besides the settings (a mark dropped, UTF-16 made ANSI) */
    /* after ini_not_read_back: what was meant, what the driver would read,
       and whether the old file is back */
    std::string meant_port, read_port;
    int meant_slave_mode = 1, read_slave_mode = 1;
    bool restored = false;      /* the old file back, or the new one gone where there was none */
    bool existed = false;       /* there was a file before */
};

/* name and slave into the file at path; an empty one keeps its key as the
   file has it */
ini_write_result write_ini_settings(const std::string& path, const std::string& name, const std::string& slave);

/* the user's sentences about it */
std::string ini_write_text(const std::string& path, const ini_write_result& result);

#endif
