/*
 * The Installieren page's work: both drivers from this program's folder
 * (the unpacked package) into the driver directory that LOGOTreiber names.
 * An existing comZendro.INI is left as it is.
 */
#ifndef INSTALL_H
#define INSTALL_H

#include <string>

struct install_result {
    bool copied = false;
    bool needs_admin = false;
    bool ini_exists = false;
    std::string text;
};

install_result install_drivers(const std::string& source_folder, const std::string& driver_directory);

#endif
