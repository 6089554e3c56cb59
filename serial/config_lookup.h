/*
 * Where the serial driver finds its settings. The host records its driver
 * directory in the current user's registry; comZendro.INI in that directory
 * names the port and says whether a slave box is attached.
 *
 * One lookup serves the driver and the check program that ships beside
 * it: it returns the values and where each came from, so that the program
 * shows a teacher exactly what the driver will read, by the driver's own
 * rules.
 */
#ifndef CONFIG_LOOKUP_H
#define CONFIG_LOOKUP_H

#include <stddef.h>
#include <stdint.h>

/* Each value is read into a buffer of this many characters, so at most one
   less are delivered. */
static const size_t setting_buffer_size = 2048;

enum lookup_outcome {
    lookup_ok,
    lookup_unreadable,    /* LOGOTreiber vanished between its size and its data */
    lookup_bad_type,      /* LOGOTreiber is no text */
    lookup_no_memory,     /* no memory for the directory or the path */
};

struct driver_settings {
    bool key_present;          /* HKCU\Software\KARVI\Allgemein opened for reading */
    bool value_present;        /* LOGOTreiber there, with a size above 0 */
    unsigned long value_type;  /* its registry type (REG_SZ = 1, REG_EXPAND_SZ = 2, ...) */
    unsigned long value_size;  /* its size in bytes, as the registry reported it */
    char* directory;           /* LOGOTreiber up to its first zero; null when not read */
    char* ini_path;            /* what goes to the profile reader; null on failure */
    char value[setting_buffer_size];   /* the requested key, or its default */
    char slave[setting_buffer_size];   /* Konfiguration/Slave as read, default "1" */
    int32_t slave_mode;        /* 2 master plus slave box, 1 master alone */
};

/* Read the registry and comZendro.INI: the driver directory, the INI path,
   key of section (the default where the file, section or key is missing)
   and the slave setting, in that order. On a failure settings holds what
   the registry gave, and no INI file was read. The two texts on the heap
   belong to settings: release them with release_driver_settings. */
lookup_outcome look_up_driver_settings(const char* section, const char* key, const char* default_value,
                                       driver_settings* settings);
void release_driver_settings(driver_settings* settings);

/* The user's message for a failed lookup, a wsprintfA format whose %s is
   the registry value's name; null for lookup_ok. */
const char* lookup_failure_format(lookup_outcome outcome);
extern const char driver_value_name[];   /* "LOGOTreiber" */

/* The driver's use of it: key of section into value (setting_buffer_size
   characters), and the slave setting into link_state.slave_mode. Returns
   false, after telling the user in a message box, when the registry holds
   the driver directory in a form that cannot be used or there was no
   memory to read it; then no INI file was read and slave_mode is as it
   was. */
bool read_driver_setting(const char* section, const char* key, const char* default_value, char* value);

#endif
