/*
 * What Wine and Linux say about the serial devices of this PC, read
 * without opening any device: the names in the device folder (/dev, or
 * the folder KARVI_GERAETE_ORDNER names, a setting for tests), the COM
 * names of HKLM\Software\Wine\Ports and of the prefix's dosdevices folder,
 * the names SERIALCOMM lists; and the write of a new Ports value. Only
 * worth calling under Wine.
 */
#ifndef WINE_SERIAL_DEVICES_H
#define WINE_SERIAL_DEVICES_H

#include <string>
#include <vector>

#include "linux_devices.h"

struct wine_serial_view {
    std::string devices_folder;               /* the Linux folder read as /dev */
    bool readable = false;                    /* Wine translated it, and it could be listed */
    std::vector<device_name> names;
    std::vector<com_binding> bindings;        /* Ports values, then dosdevices links */
    std::vector<std::string> ports_names;     /* the COM names of each list, for a free number */
    std::vector<std::string> dosdevices_names;
    std::vector<std::string> serialcomm_names;
};

wine_serial_view read_wine_serial_view();

/* HKLM\Software\Wine\Ports COMnumber = path; 0, or Windows' error */
unsigned long write_wine_port(unsigned number, const std::string& path);

#endif
