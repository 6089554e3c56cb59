/*
 * Where the serial driver finds its settings. The host records its driver
 * directory in the current user's registry; comZendro.INI in that directory
 * names the port and says whether a slave box is attached.
 *
 * One lookup serves the driver and the tools that ship beside it: it
 * returns the values and where each came from, so that the check program
 * shows a teacher exactly what the driver will read, by the driver's own
 * rules. The driver's own question (read_driver_setting) is in
 * driver_setting.h; the file's keys are in driver_ini.h.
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
    char value[setting_buffer_size];   /* Port/Name as read, or its default */
    char slave[setting_buffer_size];   /* Konfiguration/Slave as read, or its default */
    int32_t slave_mode;        /* 2 master plus slave box, 1 master alone */
};

/* The lookup in its steps, as the driver makes them on every call: the
   registry, then the INI path (locate_driver_ini), then one requested key
   (read_profile), then the slave setting (read_slave_setting). Nothing is
   kept between calls: the two texts on the heap belong to settings, and
   release_driver_settings frees them. */

/* The driver directory and the INI path. On a failure settings holds what
   the registry gave, ini_path is null, and no INI file may be read. */
lookup_outcome locate_driver_ini(driver_settings* settings);

/* One profile read, as the driver makes each: key of section from the file
   at path into value (setting_buffer_size characters, cut there), the
   default where the file, the section or the key is missing. */
void read_profile(const char* section, const char* key, const char* default_value, char* value, const char* path);

/* Konfiguration/Slave from settings' INI path into slave and slave_mode. */
void read_slave_setting(driver_settings* settings);

/* The three steps with the port's key (driver_ini.h) into value: what
   vorbereitung reads, for the tools that show or check it. */
lookup_outcome look_up_driver_settings(driver_settings* settings);
void release_driver_settings(driver_settings* settings);

/* The user's message for a failed lookup, a wsprintfA format whose %s is
   the registry value's name; null for lookup_ok. */
const char* lookup_failure_format(lookup_outcome outcome);
extern const char driver_value_name[];   /* "LOGOTreiber" */

#endif
