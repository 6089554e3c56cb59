/*
 * vorbereitung's question to the configuration lookup: one key of
 * comZendro.INI, and on every call the slave setting into link_state.
 * Defined by the driver alone (driver_setting.cpp): it tells the user in
 * the host's message box when the registry cannot be used, which no tool
 * may do in the driver's name. The tools call config_lookup.h.
 */
#ifndef DRIVER_SETTING_H
#define DRIVER_SETTING_H

#include "config_lookup.h"

/* key of section into value (setting_buffer_size characters), the default
   where the file, the section or the key is missing, and the slave
   setting into link_state.slave_mode; ini_path (setting_buffer_size
   characters, cut there) gets the path the profile reader was given, so
   that a message can name the file, or is empty when no file was read.
   Returns false, after telling the user in a message box, when the
   registry holds the driver directory in a form that cannot be used or
   there was no memory to read it; then no INI file was read and
   slave_mode is as it was. */
bool read_driver_setting(const char* section, const char* key, const char* default_value, char* value,
                         char* ini_path);

#endif
