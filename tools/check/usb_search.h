/*
 * The USB page's work: where the host will find the vendor library
 * Zendro40.DLL that usbZendro40.dll imports, and whether each copy is one
 * a 32-bit host can load. Windows looks for it as for any DLL the host's
 * process needs: the host's program folder first, then the system
 * folders, the Windows folder and the PATH. It does not look in the driver
 * directory, nor in this program's folder.
 */
#ifndef USB_SEARCH_H
#define USB_SEARCH_H

#include <string>

/* the host's program file: remembered, or found in the usual install
   folders; empty when neither */
std::string find_host_program();
/* remember the user's choice under HKCU\Software\KARVI\Interface-Pruefung */
void remember_host_program(const std::string& path);

std::string usb_report(const std::string& host_program, const std::string& driver_directory);

#endif
