/*
 * Where the serial driver finds its settings. The host records its driver
 * directory in the current user's registry; comZendro.INI in that directory
 * names the port and says whether a slave box is attached.
 */
#ifndef CONFIG_LOOKUP_H
#define CONFIG_LOOKUP_H

#include <stddef.h>

/* Each value is read into a buffer of this many characters, so at most one
   less are delivered. */
static const size_t setting_buffer_size = 2048;

/* Read key of section from comZendro.INI into value (setting_buffer_size
   characters), the default where the file, section or key is missing. On
   every completed call, also reads the slave setting into
   link_state.slave_mode. Returns false, after telling the user in a message
   box, when the registry holds the driver directory in a form that cannot be
   used, or when the memory for the directory or the INI path cannot be had
   (told as data that could not be fetched); then no INI file was read and
   slave_mode is as it was. */
bool read_driver_setting(const char* section, const char* key, const char* default_value, char* value);

#endif
