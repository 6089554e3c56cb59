/*
 * The driver's side of the configuration lookup: vorbereitung's one
 * question, the user's message when the registry cannot be used, and the
 * slave setting into the link state.
 */
#include "driver_setting.h"

#include <windows.h>
#include <string.h>

#include "host_message.h"
#include "link_state.h"

bool read_driver_setting(const char* section, const char* key, const char* default_value, char* value,
                         char* ini_path)
{
    /* two 2 KiB texts: static, since the host calls one command at a time */
    static driver_settings settings;
    ini_path[0] = '\0';
    const lookup_outcome outcome = locate_driver_ini(&settings);
    if (outcome == lookup_ok) {
        /* the key asked for first, then the slave setting, from one path */
        read_profile(section, key, default_value, value, settings.ini_path);
        read_slave_setting(&settings);
        size_t n = strlen(settings.ini_path);
        if (n > setting_buffer_size - 1)
            n = setting_buffer_size - 1;
        memcpy(ini_path, settings.ini_path, n);
        ini_path[n] = '\0';
    }
    release_driver_settings(&settings);
    if (outcome != lookup_ok) {
        char text[128];
        wsprintfA(text, lookup_failure_format(outcome), driver_value_name);
        show_host_message(text);
        return false;
    }
    link_state.slave_mode = settings.slave_mode;
    return true;
}
