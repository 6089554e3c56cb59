/*
 * Writing comZendro.INI on disk: the old file is saved beside it first
 * (comZendro.INI.bak), then the rewritten text goes out in code page 1252
 * with CR LF and no byte-order mark, as Notepad and the profile reader
 * want it.
 */
#ifndef INI_FILE_H
#define INI_FILE_H

#include <string>

struct ini_write_result {
    bool written = false;
    unsigned long error = 0;   /* Windows' error when not written */
    std::string backup;        /* the saved old file; empty when there was none */
};

ini_write_result write_ini_settings(const std::string& path, const std::string& name, const std::string& slave);

/* the user's sentence about it */
std::string ini_write_text(const std::string& path, const ini_write_result& result);

#endif
