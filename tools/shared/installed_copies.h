/*
 * Where our drivers are installed for every user of the PC, as the
 * uninstall entries in "Apps" say: the setup's (InstallLocation of
 * HKLM\...\Uninstall\Karvi-Treiber, which a 64-bit Windows keeps under
 * WOW6432Node for the 32-bit setup) and the MSI's (asked of Windows
 * Installer by the package's UpgradeCode). Karvi itself looks only in the folder
 * that each user's LOGOTreiber names, so the Einstellungen page sets the
 * two side by side (settings_explain.h).
 */
#ifndef INSTALLED_COPIES_H
#define INSTALLED_COPIES_H

#include <string>
#include <vector>

struct installed_copy {
    std::string folder;        /* as the entry names it */
    std::string long_folder;   /* the same in Windows' long names, to compare; empty: as folder */
    std::string by;            /* what installed it: "Setup" or "MSI" */
};

/* every entry found, the setup's before the MSI's; none when nothing was
   installed with the setup or the MSI (the ZIP, a copy by hand) */
std::vector<installed_copy> installed_copies();

/* a folder in Windows' long names (C:\PROGRA~2 is C:\Program Files
   (x86)), or the folder itself when it cannot be had (gone, say) */
std::string long_folder_name(const std::string& folder);

#endif
