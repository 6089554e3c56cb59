/*
 * The vendor's interface library Zendro40.DLL, as the USB driver sees it:
 * eight stdcall functions over 32-bit integers, imported by name and bound
 * by the loader when the host loads the driver. The first argument of all
 * but the open is the interface handle that rbOpenInterfaceUSB returned.
 * What the numbers mean beyond that is the vendor's affair; the driver
 * passes the host's values through unchanged.
 */
#ifndef VENDOR_API_H
#define VENDOR_API_H

#include <stdint.h>

#define VENDOR_CALL __attribute__((stdcall))

/* what rbOpenInterfaceUSB returns when no interface could be opened */
static const int32_t open_failed = static_cast<int32_t>(0xE0000001u);

extern "C" {
VENDOR_CALL int32_t rbOpenInterfaceUSB(int32_t first, int32_t second);
VENDOR_CALL int32_t rbCloseInterface(int32_t handle);
VENDOR_CALL int32_t rbSetLamp(int32_t handle, int32_t n, int32_t state);
VENDOR_CALL int32_t rbSetMotor(int32_t handle, int32_t n, int32_t direction);
VENDOR_CALL int32_t rbSetMotors(int32_t handle, int32_t mask);
VENDOR_CALL int32_t rbGetMotors(int32_t handle);
VENDOR_CALL int32_t rbGetInput(int32_t handle, int32_t n);
VENDOR_CALL int32_t rbGetAnalog(int32_t handle, int32_t channel);
}

#endif
