/*
 * What the serial driver will make of its settings, in a teacher's words:
 * the facts the configuration lookup returned go in, plain German warnings
 * for the pitfalls come out. Pure code (no windows.h), so each pitfall is
 * checked natively with a table of settings. Texts are code page 1252.
 */
#ifndef SETTINGS_EXPLAIN_H
#define SETTINGS_EXPLAIN_H

#include <string>
#include <vector>

#include "installed_copies.h"

struct settings_facts {
    bool key_present = false;      /* HKCU\Software\KARVI\Allgemein */
    bool value_present = false;    /* LOGOTreiber, size above 0 */
    unsigned long value_type = 0;  /* registry type number */
    bool value_usable = true;      /* the lookup went on to read the INI */
    std::string directory;         /* LOGOTreiber as read */
    std::string ini_path;          /* the file the driver reads, as Windows resolves it */
    bool ini_exists = false;
    std::string name;              /* Port/Name as read */
    std::string slave;             /* Konfiguration/Slave as read */
    int slave_mode = 1;
    std::string port;              /* the port the driver will open */
    bool folder_exists = true;     /* the folder ini_path lies in */
    std::string hidden_section;    /* a section Windows misses behind a UTF-8 mark, as written */
    std::string encoding_problem;  /* why the file cannot be rewritten (UTF-16 BE, ...); empty when it can */
    std::vector<installed_copy> installed;  /* where the setup or the MSI installed the drivers for the whole PC */
    std::string long_directory;    /* LOGOTreiber in Windows' long names, to compare; empty: as directory */
};

/* LOGOTreiber names no folder by drive or network path: the driver takes
   it from the host's current folder, this program from its own. */
bool directory_is_relative(const std::string& directory);

/* Why LOGOTreiber names no folder an INI or driver may be written to
   (quotes, blanks at an end, %...%, a relative path), or empty. */
std::string unusable_directory_reason(const settings_facts& facts);

/* "REG_SZ", "REG_DWORD", ... or "Typ 42" */
std::string registry_type_name(unsigned long type);

/* One text per pitfall met, in the order a teacher would fix them. */
std::vector<std::string> settings_warnings(const settings_facts& facts);

#endif
