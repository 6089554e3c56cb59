/*
 * What the host leaves for the serial driver: the registry value naming
 * its driver directory, and comZendro.INI in it. Tests write both fresh.
 *
 * A write that fails would leave the previous test's registry value or INI
 * in place and the test would run against the wrong set-up, so every
 * failure is loud: inside a test it is a fatal failure reported at the
 * caller's line (the test body does not run after a SetUp that failed);
 * anywhere else (a bench) the message goes to stderr and the process ends
 * with status 1. Taking away what is not there is no failure.
 */
#ifndef HOST_SETUP_H
#define HOST_SETUP_H

#include <string>

#include <windows.h>

/* the driver directory the tests use, a Windows path */
extern const char test_driver_directory[];

/* HKCU\Software\KARVI\Allgemein LOGOTreiber with the given type and bytes */
void set_driver_value(DWORD type, const void* data, DWORD size, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE());
/* REG_SZ with its zero */
void set_driver_directory(const char* directory, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void delete_driver_value(const char* file = __builtin_FILE(), int line = __builtin_LINE());
void delete_driver_key(const char* file = __builtin_FILE(), int line = __builtin_LINE());

/* write comZendro.INI into directory (raw bytes, as given) / remove it */
void write_ini(const char* directory, const std::string& content, const char* file = __builtin_FILE(),
               int line = __builtin_LINE());
void remove_ini(const char* directory, const char* file = __builtin_FILE(), int line = __builtin_LINE());

/* the usual arrangement: the test directory in the registry, and an INI
   naming port (e.g. "COM5") and the slave setting */
void use_port(const char* port, const char* slave = "1", const char* file = __builtin_FILE(),
              int line = __builtin_LINE());

#endif
