/*
 * What a school's deployment may hand the setup and the MSI: a COM port
 * that the driver opens as it is written, a slave of 1 or 2, a driver
 * folder given as a full path. Both installers refuse anything else
 * before they change a file, so these rules live here once. Pure code.
 */
#ifndef SETTING_RULES_H
#define SETTING_RULES_H

#include <string>

enum setting_fault { settings_fine, port_unusable, slave_unusable };

/* port and slave as given, either of them empty for "keep the INI's";
   port comes back in upper case, as it goes into the INI */
setting_fault check_settings(std::string& port, const std::string& slave);

/* "C:\..." or "\\server\share\...": a folder that does not depend on the
   current folder or drive of whoever runs the installer */
bool is_full_folder_path(const std::string& folder);

#endif
