/*
 * The Installieren page's work: both drivers from this program's folder
 * (the unpacked package) into the driver directory that LOGOTreiber names,
 * made first when it is missing. Both go in, or neither does: a failure
 * at one leaves every driver of the folder as it was. An existing
 * comZendro.INI is left as it is.
 */
#ifndef INSTALL_H
#define INSTALL_H

#include <string>

struct install_result {
    bool copied = false;          /* both drivers are in place; when not, none was changed */
    bool needs_admin = false;
    bool ini_exists = false;
    bool folder_made = false;
    std::string text;
};

/* directory empty: there is none to install into, for the reason given
   (LOGOTreiber's own fault, in words), or because it is missing. The
   caller frees any driver it loaded from directory first. */
install_result install_drivers(const std::string& source_folder, const std::string& directory,
                               const std::string& no_directory_reason = std::string());

#endif
