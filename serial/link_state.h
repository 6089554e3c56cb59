/*
 * The serial driver's process-wide state. It lives from the library's load
 * to its unload; the host calls one command at a time, so it takes no lock.
 */
#ifndef LINK_STATE_H
#define LINK_STATE_H

#include <stdint.h>

#include "port.h"
#include "port_name.h"

struct link_state_t {
    port_t port_handle;    /* the prepared port, or no_port */
    int32_t slave_mode;    /* 1 master box alone, otherwise master plus slave */
    uint32_t output_word;  /* two bits per motor, carried by every frame */
    char port_name[port_name_size];       /* the latest vorbereitung's port, upper case, at most six characters */
    char open_port_name[port_name_size];  /* the port port_handle holds, or empty */
    bool slave_frames_sent;    /* a master-plus-slave frame went out on the port held,
                                  its probe included: the slave box may be driven */
    bool link_lost;            /* a write or read on the held port failed, and no
                                  exchange has gone through whole since */
};

extern link_state_t link_state;

/* The two exchanges every command talks to the box through. Each sends one
   request carrying the whole output word and reads one reply; NO_REPLY when
   no port is open or the whole reply did not arrive. */
uint32_t exchange_digital(void);
uint32_t exchange_analog(int32_t channel);

/* Whether the link has a line to wait on: a port is held and no write or
   read on it has failed since an exchange last went through whole.
   Without one an exchange comes back at once. */
bool link_on_line(void);

#endif
