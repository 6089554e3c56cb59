/*
 * The link to the box: vorbereitung opens and probes the port, the two
 * exchanges carry every later command. A frame and its reply live in static
 * buffers, so no exchange allocates.
 */
#include <string.h>

#include "driver_exports.h"
#include "driver_ini.h"
#include "driver_setting.h"
#include "host_message.h"
#include "link_state.h"
#include "port_lock_name.h"
#include "port_name.h"
#include "protocol.h"
#include "start_failure.h"

namespace {

const char start_succeeded[] =
    "Treiber f\xFCr das serielle Morvane Interface erfolgreich geladen \r\n"
    "comZendro.DLL v1.3\r\n"
    "Alle Ausg\xE4nge sind ausgeschaltet.";

/* A write or read that fails (the adapter pulled, the line gone) ends the
   exchange and marks the link lost; a failed write is not followed by a
   read. A time-out is no failure: the box may be switched off or slow.
   Only an exchange that went through whole, write and read, clears the
   mark. Nothing is repeated. */
uint32_t exchange(frame_kind kind, int32_t channel)
{
    if (link_state.port_handle == no_port)
        return NO_REPLY;
    static uint8_t request[longest_request];
    static uint8_t reply[longest_reply];
    const size_t request_size = build_request(kind, channel, link_state.output_word, request);
    if (kind == frame_digital_both || kind == frame_analog_both)
        link_state.slave_frames_sent = true;
    port_drop_input(link_state.port_handle);
    const port_outcome written = port_write(link_state.port_handle, request, request_size);
    if (written == port_failed) {
        link_state.link_lost = true;
        return NO_REPLY;
    }
    size_t count = 0;
    if (port_read(link_state.port_handle, reply, reply_length(kind), &count) == port_failed) {
        link_state.link_lost = true;
        return NO_REPLY;
    }
    if (written == port_ok)
        link_state.link_lost = false;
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

bool link_on_line(void)
{
    return link_state.port_handle != no_port && !link_state.link_lost;
}

namespace {

void give_up_held_port(void)
{
    port_close(link_state.port_handle);
    link_state.port_handle = no_port;
    link_state.open_port_name[0] = '\0';
    link_state.link_lost = false;
    link_state.slave_frames_sent = false;
}

/* The port given up for another one: its box gets one frame with every
   output off, so that no motor keeps turning with nothing left to switch
   it off. The frame is the master-plus-slave one if the link ever sent
   that kind (its probe with Slave=2, or commands after a vorbereitung on
   the same port that read Slave=2), not by the setting just read: a
   change from Slave=2 to Slave=1 must still stop motors 5-8. Nothing is
   read back. A lost link gets nothing: its calls fail anyway. */
void switch_off_and_give_up(void)
{
    if (!link_state.link_lost) {
        static uint8_t request[longest_request];
        const frame_kind kind = link_state.slave_frames_sent ? frame_digital_both : frame_digital_master;
        port_write(link_state.port_handle, request, build_request(kind, 0, 0, request));
    }
    give_up_held_port();
}

}

/*
 * vorbereitung (@1)
 *   in:  nothing
 *   out: nothing
 * Reads the port from the configuration, opens and sets it up, switches all
 * outputs off with one digital exchange and tells the user whether the box
 * answered, and when not, why: every call that ends without a link to the
 * port it read shows one message with the reason and the settings file.
 * Named again while the link holds that port and the device is still
 * there, it only refreshes the port name and the slave setting.
 */
extern "C" HOST_CALL void vorbereitung(void)
{
    static char name[setting_buffer_size];
    static char ini_path[setting_buffer_size];   /* for a message that names the file */
    if (!read_driver_setting(port_setting.section, port_setting.key, port_setting.default_value, name, ini_path))
        return;   /* the user has been told why */
    char device[port_device_size];
    choose_port(name, link_state.port_name, device);

    /* The port the open link holds: Windows refuses its second exclusive
       open, so the call ends here with the link as it is. Not every port
       driver refuses it (Wine and some virtual COM drivers do not), and a
       second handle would close the first and switch every output off.
       That holds only while the device is still there: an adapter pulled
       and plugged in again is a new device behind the same name, and the
       handle held is dead (its calls fail), so it is closed and the port
       opened and probed as on a first call. A port driver that fails the
       status query on a live handle gets the same: a fresh start. */
    if (link_state.port_handle != no_port && strcmp(link_state.port_name, link_state.open_port_name) == 0) {
        if (!port_alive(link_state.port_handle))
            link_state.link_lost = true;
        if (!link_state.link_lost)
            return;
        give_up_held_port();
    }

    /* Settings that name no port: nothing is opened, and a port held from
       an earlier call stays held, as with any open that fails. */
    if (link_state.port_name[0] == '\0') {
        show_start_failure(start_no_port_name, 0, link_state.port_name, ini_path);
        return;
    }

    /* A port that cannot be opened (absent, held by another program,
       forbidden): the user is told why, and the commands get no reply
       unless an earlier port stays held. */
    port_open_report report;
    const port_t port = port_open(device, &report);
    if (port == no_port) {
        const start_failure_kind kind = report.step == port_lock_held    ? start_lock_held
                                        : report.step == port_not_set_up ? start_not_set_up
                                                                         : start_not_opened;
        show_start_failure(kind, report.error, port_without_device_prefix(device), ini_path);
        return;
    }
    /* only one port is held: one opened by an earlier call is switched off
       and given up, whatever the new one's probe gives */
    if (link_state.port_handle != no_port && link_state.port_handle != port)
        switch_off_and_give_up();
    /* a port given up has left no open name nor marks behind */
    link_state.port_handle = port;
    link_state.output_word = 0;

    /* any answer at all counts: the box is not identified further */
    if (exchange_digital() == NO_REPLY) {
        give_up_held_port();
        show_start_failure(start_no_reply, 0, port_without_device_prefix(device), ini_path);
        return;
    }
    memcpy(link_state.open_port_name, link_state.port_name, sizeof link_state.open_port_name);
    show_host_message(start_succeeded);
}
