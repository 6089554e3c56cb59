/*
 * A recording stand-in for the vendor's Zendro40.DLL. It keeps no
 * interface at all: each of the eight functions appends its name and
 * arguments to a record and returns the result that the test program set
 * for it, so a test can see exactly which calls the driver made, in which
 * order and with which values, unload included. The record is a ring of
 * the latest calls, so that a long run can be checked call by call, a
 * batch at a time.
 */
#include "double_control.h"
#include "vendor_api.h"

namespace {

struct call_record {
    int32_t function;
    int32_t count;
    int32_t args[3];
};

call_record record[double_record_size];
int32_t calls;
int32_t results[call_get_analog + 1];

int32_t note(int32_t function, int32_t count, int32_t a, int32_t b = 0, int32_t c = 0)
{
    record[calls % double_record_size] = call_record{function, count, {a, b, c}};
    ++calls;
    return results[function];
}

}

extern "C" {

VENDOR_CALL int32_t rbOpenInterfaceUSB(int32_t first, int32_t second)
{
    return note(call_open, 2, first, second);
}

VENDOR_CALL int32_t rbCloseInterface(int32_t handle)
{
    return note(call_close, 1, handle);
}

VENDOR_CALL int32_t rbSetLamp(int32_t handle, int32_t n, int32_t state)
{
    return note(call_set_lamp, 3, handle, n, state);
}

VENDOR_CALL int32_t rbSetMotor(int32_t handle, int32_t n, int32_t direction)
{
    return note(call_set_motor, 3, handle, n, direction);
}

VENDOR_CALL int32_t rbSetMotors(int32_t handle, int32_t mask)
{
    return note(call_set_motors, 2, handle, mask);
}

VENDOR_CALL int32_t rbGetMotors(int32_t handle)
{
    return note(call_get_motors, 1, handle);
}

VENDOR_CALL int32_t rbGetInput(int32_t handle, int32_t n)
{
    return note(call_get_input, 2, handle, n);
}

VENDOR_CALL int32_t rbGetAnalog(int32_t handle, int32_t channel)
{
    return note(call_get_analog, 2, handle, channel);
}

void double_reset(void)
{
    calls = 0;
    for (int32_t& r : results)
        r = 0;
}

void double_set_result(int32_t function, int32_t value)
{
    if (function >= call_open && function <= call_get_analog)
        results[function] = value;
}

int32_t double_call_count(void)
{
    return calls;
}

int32_t double_get_call(int32_t i, int32_t* function, int32_t* args)
{
    if (i < 0 || i >= calls || i < calls - double_record_size)
        return -1;
    const call_record& r = record[i % double_record_size];
    *function = r.function;
    for (int k = 0; k < 3; ++k)
        args[k] = r.args[k];
    return r.count;
}

}
