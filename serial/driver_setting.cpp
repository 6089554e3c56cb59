/*
 * The driver's side of the configuration lookup: vorbereitung's one
 * question, the user's message when the registry cannot be used, and the
 * slave setting into the link state.
 */
#include <windows.h>
#include <string.h>

#include "config_lookup.h"
#include "host_message.h"
#include "link_state.h"

bool read_driver_setting(const char* section, const char* key, const char* default_value, char* value)
{
    /* two 2 KiB texts: static, since the host calls one command at a time */
    static driver_settings settings;
    const lookup_outcome outcome = look_up_driver_settings(section, key, default_value, &settings);
    release_driver_settings(&settings);
    if (outcome != lookup_ok) {
        char text[128];
        wsprintfA(text, lookup_failure_format(outcome), driver_value_name);
        show_host_message(text);
        return false;
    }
    memcpy(value, settings.value, setting_buffer_size);
    link_state.slave_mode = settings.slave_mode;
    return true;
}
