/*
 * How a test program steers the recording stand-in for Zendro40.DLL. The
 * stand-in is loaded by the driver's import table, so the test finds these
 * control functions with GetProcAddress on the already-loaded module
 * (GetModuleHandleA("Zendro40.DLL")) and keeps a reference of its own, so
 * that what the driver did while it was unloaded can still be read after.
 */
#ifndef DOUBLE_CONTROL_H
#define DOUBLE_CONTROL_H

#include <stdint.h>

/* the eight vendor functions, as numbered in the record */
enum vendor_function {
    call_open = 1,      /* rbOpenInterfaceUSB(a, b) */
    call_close,         /* rbCloseInterface(h) */
    call_set_lamp,      /* rbSetLamp(h, n, state) */
    call_set_motor,     /* rbSetMotor(h, n, direction) */
    call_set_motors,    /* rbSetMotors(h, mask) */
    call_get_motors,    /* rbGetMotors(h) */
    call_get_input,     /* rbGetInput(h, n) */
    call_get_analog,    /* rbGetAnalog(h, channel) */
};

/* the record keeps the latest this many calls; all are counted */
static const int double_record_size = 256;

/* control functions, cdecl, exported by name */
typedef void (*double_reset_fn)(void);                       /* "double_reset": empty record, all results 0 */
typedef void (*double_set_result_fn)(int32_t function, int32_t value);  /* "double_set_result" */
typedef int32_t (*double_call_count_fn)(void);               /* "double_call_count": calls since reset */
/* "double_get_call": call i (0 = the first since reset); returns the number
   of arguments written to args[0..2], or -1 if there is no such call or it
   is no longer among the latest double_record_size */
typedef int32_t (*double_get_call_fn)(int32_t i, int32_t* function, int32_t* args);

#endif
