/*
 * The driver's configuration lookup, linked into the console; see
 * slave_setting.h. The lookup writes the slave setting into link_state,
 * so the console keeps a link_state of its own for it; nothing else of the
 * driver is linked in.
 */
#include "slave_setting.h"

#include "config_lookup.h"
#include "link_state.h"

link_state_t link_state;

int32_t read_slave_mode()
{
    static char value[setting_buffer_size];
    link_state.slave_mode = 0;
    if (!read_driver_setting("Port", "Name", "COM1", value))
        return 0;
    return link_state.slave_mode;
}
