/*
 * The name of the lock that goes with a COM port while the port layer
 * holds it: "Local\comZendro." and the port as the driver names it in its
 * messages (without "\\.\", upper case, since object names are
 * case-sensitive and "com4" is COM4). Every program that opens a port
 * through the port layer takes it, so two of them never write to one box,
 * also where the port driver lets a second exclusive open through (Wine,
 * some virtual COM drivers). Pure.
 */
#ifndef PORT_LOCK_NAME_H
#define PORT_LOCK_NAME_H

#include <stddef.h>

/* room for the prefix and a device name as long as Windows takes */
static const size_t port_lock_name_size = 280;

/* The port's name as it goes into its lock and into a message: device
   without a leading "\\.\" ("\\.\COM12" is COM12, "COM5" stays). */
const char* port_without_device_prefix(const char* device);

/* The lock's name for device into name (port_lock_name_size characters);
   false when the device name does not fit, and then no lock is taken. */
bool port_lock_name(const char* device, char* name);

#endif
