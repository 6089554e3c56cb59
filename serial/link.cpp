/*
 * The link to the box: vorbereitung opens and probes the port, the two
 * exchanges carry every later command. A frame and its reply live in static
 * buffers, so no exchange allocates.
 */
#include <string.h>

#include "driver_exports.h"
#include "config_lookup.h"
#include "host_message.h"
#include "link_state.h"
#include "port_name.h"
#include "protocol.h"

namespace {

const char start_failed[] = "Problem beim Start von comZendro v1.3";
const char start_succeeded[] =
    "Treiber f\xFCr das serielle Morvane Interface erfolgreich geladen \r\n"
    "comZendro.DLL v1.3\r\n"
    "Alle Ausg\xE4nge sind ausgeschaltet.";

uint32_t exchange(frame_kind kind, int32_t channel)
{
    if (link_state.port_handle == no_port)
        return NO_REPLY;
    static uint8_t request[longest_request];
    static uint8_t reply[longest_reply];
    const size_t request_size = build_request(kind, channel, link_state.output_word, request);
    const size_t count = port_exchange(link_state.port_handle, request, request_size, reply, reply_length(kind));
    return decode_reply(kind, reply, count);
}

}

uint32_t exchange_digital(void)
{
    return exchange(digital_frame(link_state.slave_mode), 0);
}

uint32_t exchange_analog(int32_t channel)
{
    return exchange(analog_frame(link_state.slave_mode), channel);
}

/*
 * vorbereitung (@1)
 *   in:  nothing
 *   out: nothing
 * Reads the port from the configuration, opens and sets it up, switches all
 * outputs off with one digital exchange and tells the user whether the box
 * answered. Named again while the link holds that port, it only refreshes
 * the port name and the slave setting.
 */
extern "C" HOST_CALL void vorbereitung(void)
{
    static char name[setting_buffer_size];
    if (!read_driver_setting("Port", "Name", "COM1", name))
        return;   /* the user has been told why */
    char device[port_device_size];
    choose_port(name, link_state.port_name, device);

    /* The port the open link holds: Windows refuses its second exclusive
       open, so the call ends here with the link as it is. Not every port
       driver refuses it (Wine and some virtual COM drivers do not), and a
       second handle would close the first and switch every output off. */
    if (link_state.port_handle != no_port && strcmp(link_state.port_name, link_state.open_port_name) == 0)
        return;

    /* A port that cannot be opened (absent, held by another program) is no
       error the user hears about: the commands then get no reply. */
    const port_t port = port_open(device);
    if (port == no_port)
        return;
    /* only one port is held: one opened by an earlier call is given up */
    if (link_state.port_handle != no_port && link_state.port_handle != port)
        port_close(link_state.port_handle);
    link_state.port_handle = port;
    link_state.open_port_name[0] = '\0';
    link_state.output_word = 0;

    /* any answer at all counts: the box is not identified further */
    if (exchange_digital() == NO_REPLY) {
        port_close(link_state.port_handle);
        link_state.port_handle = no_port;
        show_host_message(start_failed);
        return;
    }
    memcpy(link_state.open_port_name, link_state.port_name, sizeof link_state.open_port_name);
    show_host_message(start_succeeded);
}
