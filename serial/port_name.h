/*
 * Which port a port setting of comZendro.INI names. Existing INI files
 * rely on the old rule: upper case, then the first four characters, so
 * "com2" opens COM2 and "COM4:" or "COM1 ; Kommentar" still open COM4 and
 * COM1. USB-serial adapters are often numbered COM10 and above, which four
 * characters cannot hold: "COM" and a run of one to three digits worth 10
 * or more names that port, whatever follows ("COM12 ; Kommentar"). Such a
 * port is opened by its device path, the form CreateFileA needs above
 * COM9. Pure code.
 */
#ifndef PORT_NAME_H
#define PORT_NAME_H

/* "COM" and up to three digits, and its zero */
static const unsigned port_name_size = 7;
/* "\\.\" and the port name, and its zero */
static const unsigned port_device_size = 4 + port_name_size;

/* name: the port as the driver reports and compares it, upper case, at most
   six characters ("COM12", or "COM1" of "COM1 ; Kommentar"); device: what
   goes to CreateFileA ("\\.\COM12", or the name itself under the old
   rule). */
void choose_port(const char* setting, char* name, char* device);

#endif
