/*
 * The driver's configuration lookup, linked into the console; see
 * slave_setting.h. The console asks what the driver asks at vorbereitung
 * and keeps only the slave setting; a lookup that fails shows nothing here,
 * since the driver has just told the user in its own message box.
 */
#include "slave_setting.h"

#include "config_lookup.h"

int32_t read_slave_mode()
{
    /* two 2 KiB texts: static, one session at a time */
    static driver_settings settings;
    const lookup_outcome outcome = look_up_driver_settings(&settings);
    release_driver_settings(&settings);
    return outcome == lookup_ok ? settings.slave_mode : 0;
}
