/*
 * The serial devices Linux has, as the check program sees them under
 * Wine: the names a device goes by (its /dev/serial/by-id and by-path
 * links, its ttyUSB or ttyACM node) gathered into one row per device, the
 * COM names of Wine's that lead to it, the COM names whose device is gone,
 * the stable name a new COM name should lead to, and the first free COM
 * number for it. A device is known by what Wine's directory listing tells
 * of the file a name leads to (its file number and times), never by
 * opening it: opening a tty raises DTR on Linux. Pure code: what Windows
 * and Wine say is read in wine_serial_devices.cpp.
 */
#ifndef LINUX_DEVICES_H
#define LINUX_DEVICES_H

#include <string>
#include <vector>

/* What the listing says of the file a name finally leads to. Wine gives
   the file number only where the name and the file lie on one file
   system (0 otherwise); the times always. */
struct device_identity {
    unsigned long long file_id = 0;
    unsigned long long changed = 0, written = 0, accessed = 0;
};

/* the same file: the same times, and the same number where both have one */
bool same_device(const device_identity& a, const device_identity& b);

enum device_name_kind { name_by_id, name_by_path, name_tty };

/* one name found in the device folder, with its whole Linux path */
struct device_name {
    device_name_kind kind = name_tty;
    std::string path;
    device_identity id;
};

/* a COM name of Wine's and where it leads */
struct com_binding {
    std::string com;            /* "COM5" */
    bool from_ports = true;     /* HKLM\Software\Wine\Ports; else a link in the prefix's dosdevices */
    std::string target;         /* the Ports value as written; empty for a link (Wine shows no link's target) */
    bool found = false;         /* what it leads to is there */
    device_identity id;         /* of that, when found */
};

/* one device and every name it goes by */
struct device_row {
    std::string by_id;                  /* empty when it has none */
    std::vector<std::string> by_path;
    std::vector<std::string> tty;       /* /dev/ttyUSB0, ... */
    std::vector<std::string> coms;      /* the COM names leading to it, in the order of their numbers */
    std::vector<bool> coms_from_ports;  /* for each: a Ports value (else only a dosdevices link) */
    device_identity id;
};

/* the names as rows: one per device, those with a by-id name first, in the
   order of their names */
std::vector<device_row> group_devices(const std::vector<device_name>& names);

/* each binding to the row it leads to: a Ports value by its path or by the
   file it leads to, a link by the file (only where that is one row's).
   Returns the bindings whose device is gone. */
std::vector<com_binding> attach_com_names(std::vector<device_row>& rows, const std::vector<com_binding>& bindings);

/* The name a new COM name should lead to: the by-id one, which stays the
   same in any socket; the by-path one where that is shared (another
   adapter of the same make and without a serial number took the by-id
   link, and so has a by-path name only); empty where it has neither. */
std::string stable_name(const device_row& row, const std::vector<device_row>& rows);

/* whether the row gets the offer of a COM name: none leads to it, and it
   has a stable name */
bool needs_com_name(const device_row& row, const std::vector<device_row>& rows);

/* the first COM number from 5 up that none of the lists has (names in any
   case; other names are ignored) */
unsigned free_com_number(const std::vector<std::string>& ports, const std::vector<std::string>& dosdevices,
                         const std::vector<std::string>& serialcomm);

#endif
