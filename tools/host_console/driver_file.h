/*
 * Finding and loading the driver file. The console loads no DLL that
 * someone may have planted beside it or in the current folder: at start,
 * Windows is told to take every DLL that is not named by its full path
 * from the system folder alone (system_dll.h), and the driver is loaded
 * by its full path,
 * with its own folder searched first for the DLLs it needs (so that
 * usbZendro40.dll finds Zendro40.DLL beside it), then the console's
 * folder and the system folder. When usbZendro40.dll does not load
 * because the Zendro40.DLL Windows finds is of the wrong kind (a 64-bit
 * DLL, say), that file is named.
 */
#ifndef DRIVER_FILE_H
#define DRIVER_FILE_H

#include <string>
#include <vector>

#include "host_call.h"
#include "language.h"

/* the full path of a driver named on the command line: a bare name is
   looked for beside the console, in the current folder and in the system
   folder, in that order; a name not found anywhere stays in the current
   folder */
std::string driver_path(const std::string& name);

/* loads full_path as described above */
bool load_driver_file(driver_library& driver, const std::string& full_path);

/* one line for each Zendro40.DLL of the wrong kind among the copies
   Windows looks at for the driver at full_path, up to the first good one */
std::vector<std::string> wrong_vendor_copies(const std::string& full_path, language lang);

#endif
