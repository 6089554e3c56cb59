/*
 * comZendro.INI as the serial driver reads it: the file's name and its
 * two settings, each with its section, key and the default the profile
 * reader gives where the file, the section or the key is missing. Written
 * here once, beside the driver's lookup, so that the driver, the check
 * program, the setup and the console read and write the same keys. Pure.
 */
#ifndef DRIVER_INI_H
#define DRIVER_INI_H

struct ini_setting {
    const char* section;
    const char* key;
    const char* default_value;
};

/* in the driver directory that LOGOTreiber names */
inline constexpr char driver_ini_name[] = "comZendro.INI";

/* the port the driver opens (port_name.h makes the port of it) */
inline constexpr ini_setting port_setting = {"Port", "Name", "COM1"};

/* 2: a slave box behind the master box; anything else: the master alone
   (integer_syntax.h, slave_mode_of) */
inline constexpr ini_setting slave_setting = {"Konfiguration", "Slave", "1"};

#endif
