/*
 * What the host leaves for the serial driver: the registry value naming
 * its driver directory, and comZendro.INI in it. Tests write both fresh.
 */
#ifndef HOST_SETUP_H
#define HOST_SETUP_H

#include <string>

#include <windows.h>

/* the driver directory the tests use, a Windows path */
extern const char test_driver_directory[];

/* HKCU\Software\KARVI\Allgemein LOGOTreiber with the given type and bytes */
void set_driver_value(DWORD type, const void* data, DWORD size);
void set_driver_directory(const char* directory);   /* REG_SZ with its zero */
void delete_driver_value();
void delete_driver_key();

/* write comZendro.INI into directory (raw bytes, as given) / remove it */
void write_ini(const char* directory, const std::string& content);
void remove_ini(const char* directory);

/* the usual arrangement: the test directory in the registry, and an INI
   naming port (e.g. "COM5") and the slave setting */
void use_port(const char* port, const char* slave = "1");

#endif
