/*
 * The seam between the driver and the COM port: the only calls of the
 * Win32 communications API go through here (port_win32.cpp). Each call
 * says what happened on the port; what that means for the link (no reply,
 * a link that is lost) is for the link code to decide (link.cpp).
 */
#ifndef PORT_H
#define PORT_H

#include <stddef.h>
#include <stdint.h>

typedef void* port_t;
#define no_port ((port_t)0)

enum port_outcome {
    port_ok,       /* the call did what was asked; a read may still have
                      ended at its time-out with fewer bytes, or none */
    port_short,    /* a write that ended at its time-out before every byte
                      was out: the line is there, but slow or stopped */
    port_failed,   /* the call itself failed: the device is gone or broken */
};

/* The step of an open that failed, and Windows' error of that step, for
   a caller that tells the user why (the check program's search, the
   driver's messages). */
enum port_open_step {
    port_opened,       /* every step went through */
    port_not_opened,   /* the open itself: absent, held by another program, forbidden */
    port_not_set_up,   /* opened, but it refused the line settings or the time-outs */
    port_lock_held,    /* another program holds the port's lock (port_lock_name.h):
                          nothing was opened; error is ERROR_ACCESS_DENIED, as
                          Windows' own refusal of a second open */
};

struct port_open_report {
    port_open_step step;
    unsigned long error;   /* GetLastError of that step (ERROR_GEN_FAILURE where
                              Windows gave none); 0 when it opened */
};

/* Take the port's lock, then open the port by its device name ("COM5", or
   "\\.\COM12" above COM9) exclusively and set it to 9600 baud, 8N1, a
   data path that passes every byte, and the exchange time-outs. no_port if
   another program holds the lock, or the port cannot be opened or set up;
   a handle that opened but could not be set up is closed again, and so is
   the lock. report, unless null, says which step failed and why. */
port_t port_open(const char* name, port_open_report* report);

/* The port, then its lock. */
void port_close(port_t port);

/* Drop whatever the box sent that no exchange read. Some virtual COM
   drivers refuse this on a live port, so it reports nothing. */
void port_drop_input(port_t port);

/* One request, in one write. */
port_outcome port_write(port_t port, const uint8_t* request, size_t size);

/* Up to size bytes within the read time-outs; *count is what arrived. */
port_outcome port_read(port_t port, uint8_t* reply, size_t size, size_t* count);

/* Whether the device behind the handle still answers a status query. */
bool port_alive(port_t port);

#endif
