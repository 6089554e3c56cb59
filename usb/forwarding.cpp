/*
 * The USB driver: the host's twelve commands, each device command carried
 * out by exactly one call into the vendor's Zendro40.DLL. The driver keeps
 * nothing of the interface but its handle; outputs, inputs and analog
 * values live in the vendor library and the box, and every host argument
 * reaches the vendor as the 32-bit value it is, lists included. The handle
 * is opened by vorbereitung and closed when the host unloads the driver.
 */
#include <windows.h>

#include "driver_exports.h"
#include "host_message.h"
#include "pause_bound.h"
#include "timed_wait.h"
#include "vendor_api.h"

namespace {

/* 0 until a vorbereitung, then whatever the latest open returned; every
   vendor call gets it as it is, even 0 or open_failed */
int32_t usb_handle;

/* whether usb_handle is an interface that an open handed out and nobody
   has closed yet: the vendor may hand out 0 too, so the value alone does
   not tell the handle at load from an opened one */
bool interface_open;

void close_interface(void)
{
    if (interface_open)
        rbCloseInterface(usb_handle);
    interface_open = false;
}

}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    /* the outputs keep their state: the box is closed, not switched off */
    if (reason == DLL_PROCESS_DETACH)
        close_interface();
    return TRUE;
}

/*
 * vorbereitung (@1)
 *   in/out: nothing
 * Opens the interface. An interface that an earlier call opened is closed
 * first, so the driver never holds two and unload closes the one in use.
 */
extern "C" HOST_CALL void vorbereitung(void)
{
    close_interface();
    usb_handle = rbOpenInterfaceUSB(0, 0);
    interface_open = usb_handle != open_failed;
    if (!interface_open)
        show_host_message("Fehler beim OpenInterface");
}

/*
 * einschalten (@2)
 *   in:  EAX output number, passed on unchecked (a list arrives as its address)
 *   out: nothing
 */
extern "C" HOST_CALL void einschalten(int32_t n)
{
    rbSetLamp(usb_handle, n, 1);
}

/*
 * ausschalten (@3)
 *   in:  EAX output number, as einschalten
 *   out: nothing
 */
extern "C" HOST_CALL void ausschalten(int32_t n)
{
    rbSetLamp(usb_handle, n, 0);
}

/*
 * allesaus (@4)
 *   in:  nothing
 *   out: EAX the vendor's result
 */
extern "C" HOST_CALL int32_t allesaus(void)
{
    return rbSetMotors(usb_handle, 0);
}

/*
 * motor (@5)
 *   in:  EAX motor number, EDX direction, both passed on unchecked
 *   out: EAX the vendor's result
 */
extern "C" HOST_CALL int32_t motor(int32_t n, int32_t direction)
{
    return rbSetMotor(usb_handle, n, direction);
}

/*
 * ausgangzustand (@6)
 *   in:  nothing
 *   out: EAX the output state as the vendor reports it
 */
extern "C" HOST_CALL int32_t ausgangzustand(void)
{
    return rbGetMotors(usb_handle);
}

/*
 * schalter (@7)
 *   in:  EAX input number, passed on unchecked
 *   out: AL 1 if the vendor's result is non-zero, else 0
 */
extern "C" HOST_CALL uint8_t schalter(int32_t n)
{
    return rbGetInput(usb_handle, n) != 0 ? 1 : 0;
}

/*
 * sensor (@8)
 *   in:  EAX channel, passed on unchecked
 *   out: EAX the vendor's analog value, unscaled
 */
extern "C" HOST_CALL int32_t sensor(int32_t channel)
{
    return rbGetAnalog(usb_handle, channel);
}

/*
 * poti (@9)
 *   in/out: as sensor; the host has two names for one reading
 */
extern "C" HOST_CALL int32_t poti(int32_t channel)
{
    return rbGetAnalog(usb_handle, channel);
}

/*
 * pause (@10)
 *   in:  on the stack an 8-byte double, tenths of a second; removed here
 *   out: nothing
 * Watches the tick counter and the Escape key, sleeping 10 ms between
 * looks; the interface is left alone meanwhile, so its outputs keep
 * their state.
 */
extern "C" HOST_STACK_CALL void pause(uint32_t tenths_lo, uint32_t tenths_hi)
{
    timed_wait(pause_bound_ms(tenths_lo, tenths_hi), idle_turn);
}

/*
 * lpt (@11)
 *   in/out: nothing; the USB box has no parallel port to talk to
 */
extern "C" HOST_CALL void lpt(void)
{
    show_host_message("Befehl LPT beim TAURA wirkungslos");
}

/*
 * gib_fehler (@12)
 *   out: EAX 0; no command has an error state
 */
extern "C" HOST_CALL int32_t gib_fehler(void)
{
    return 0;
}
