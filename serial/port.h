/*
 * The seam between the driver and the COM port: the only calls of the
 * Win32 communications API go through here (port_win32.cpp).
 */
#ifndef PORT_H
#define PORT_H

#include <stddef.h>
#include <stdint.h>

typedef void* port_t;
#define no_port ((port_t)0)

/* Open the port by its device name ("COM5", or "\\.\COM12" above COM9)
   exclusively and set it to 9600 baud, 8N1, a data path that passes every
   byte, and the exchange time-outs. no_port if it cannot be opened or set
   up; a handle that opened but could not be set up is closed again. */
port_t port_open(const char* name);

void port_close(port_t port);

/* Drop whatever the box sent that no exchange read, write the request,
   read up to reply_size bytes within the time-outs. Returns the count read,
   0 when nothing arrived or the line is gone. */
size_t port_exchange(port_t port, const uint8_t* request, size_t request_size,
                     uint8_t* reply, size_t reply_size);

#endif
