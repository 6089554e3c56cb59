/*
 * The serial driver's settings as this Windows user has them: the
 * driver's own lookup (serial/config_lookup), and around it what a teacher
 * needs to know to fix them: the file Windows really reads, a VirtualStore
 * copy the host may be shown instead, whether this program runs with an
 * administrator's rights (and so sees that account's settings), and where
 * a setup installed the drivers for the whole PC.
 */
#ifndef DRIVER_SETUP_H
#define DRIVER_SETUP_H

#include <string>

#include "config_lookup.h"
#include "settings_explain.h"

struct driver_setup {
    lookup_outcome outcome = lookup_ok;
    settings_facts facts;
    std::string failure_message;     /* the driver's own message when the lookup fails */
    std::string directory;           /* the driver directory to install into; empty when none can be used */
    std::string ini_file;            /* comZendro.INI as Windows resolves the driver's path */
    std::string virtual_store_copy;  /* this user's VirtualStore copy of it, if there is one */
    bool elevated = false;
};

driver_setup read_driver_setup();

/* the Einstellungen page */
std::string settings_report(const driver_setup& setup);

/* the notices about rights and copies that several pages repeat */
std::string elevation_notice(bool elevated);
std::string virtual_store_notice(const driver_setup& setup);

bool running_elevated();
/* where Windows keeps this user's redirected copy of a file under a
   protected folder: %LOCALAPPDATA%\VirtualStore\<path without the drive> */
std::string virtual_store_path(const std::string& file);
bool file_exists(const std::string& path);
std::string own_folder();

#endif
