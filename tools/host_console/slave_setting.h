/*
 * The slave setting as comZendro.dll reads it, so that the console can warn
 * about motors 5-8 and inputs 9-16 when the driver talks to the master box
 * alone. It runs the driver's own configuration lookup (serial/
 * config_lookup.h), not a copy of its rules.
 */
#ifndef SLAVE_SETTING_H
#define SLAVE_SETTING_H

#include <stdint.h>

/* 1 master box alone, 2 with the extension box; 0 when the lookup failed
   (the driver then keeps what it had, which the console does not know) */
int32_t read_slave_mode();

#endif
