/*
 * The rules of the simulated interface (see rules.h): numbering, refusals
 * and results, shared by the test build and the practice box.
 */
#include "rules.h"

namespace {

// Every open hands out the same number, so an old handle is refused only while the box is closed
// and works again after the next open.
bool accepted(const sim_box& box, int32_t handle)
{
    return box.open && handle == sim_handle;
}

bool output_number(int32_t n)
{
    return n >= 1 && n <= sim_outputs;
}

/* both bits of a pair would drive a motor both ways at once */
bool valid_mask(int32_t mask)
{
    // A negative mask has high bits set and is refused here too, so the shifts below only see 0 to
    // 0xFFFF.
    if (mask & ~0xFFFF)
        return false;
    for (int n = 1; n <= sim_outputs; ++n)
        if (((mask >> (2 * (n - 1))) & 3) == 3)
            return false;
    return true;
}

// Checks nothing itself: callers must have limited n to 1-8 and direction to 0-2, or the mask
// could break the rule of valid_mask.
int32_t set_direction(sim_box& box, int32_t n, int32_t direction)
{
    const int shift = 2 * (n - 1);
    // Clears the pair before setting it, leaving the others alone: n 3, direction 2 gives shift 4
    // and turns mask 0x0011 into 0x0021.
    box.mask = (box.mask & ~(3 << shift)) | (direction << shift);
    return 0;
}

}

int32_t sim_open(sim_box& box, bool present)
{
    if (!present)
        return sim_no_interface;
    box.open = true;
    return sim_handle;
}

int32_t sim_close(sim_box& box, int32_t handle)
{
    if (!accepted(box, handle))
        return sim_refused;
    // Only the flag falls; mask, switches and knobs stay for the next open, and a second close is
    // refused.
    box.open = false;
    return 0;
}

int32_t sim_set_lamp(sim_box& box, int32_t handle, int32_t n, int32_t state)
{
    if (!accepted(box, handle) || !output_number(n))
        return sim_refused;
    return set_direction(box, n, state != 0 ? 1 : 0);
}

int32_t sim_set_motor(sim_box& box, int32_t handle, int32_t n, int32_t direction)
{
    if (!accepted(box, handle) || !output_number(n) || direction < 0 || direction > 2)
        return sim_refused;
    return set_direction(box, n, direction);
}

int32_t sim_set_motors(sim_box& box, int32_t handle, int32_t mask)
{
    if (!accepted(box, handle) || !valid_mask(mask))
        return sim_refused;
    box.mask = mask;
    return 0;
}

int32_t sim_get_motors(const sim_box& box, int32_t handle)
{
    // An accepted mask is never negative, so it can't be mistaken for sim_refused.
    return accepted(box, handle) ? box.mask : sim_refused;
}

int32_t sim_get_input(const sim_box& box, int32_t handle, int32_t n)
{
    if (!accepted(box, handle) || n < 1 || n > sim_inputs)
        return 0;
    return (box.inputs >> (n - 1)) & 1;
}

int32_t sim_get_analog(const sim_box& box, int32_t handle, int32_t channel)
{
    if (!accepted(box, handle) || (channel != 0 && channel != 1))
        return sim_refused;
    return box.analog[channel];
}

void sim_set_switch(sim_box& box, int32_t n, bool closed)
{
    if (n < 1 || n > sim_inputs)
        return;
    const uint8_t bit = static_cast<uint8_t>(1u << (n - 1));
    box.inputs = static_cast<uint8_t>(closed ? box.inputs | bit : box.inputs & ~bit);
}

void sim_set_knob(sim_box& box, int32_t channel, int32_t value)
{
    if (channel != 0 && channel != 1)
        return;
    box.analog[channel] = value < 0 ? 0 : value > sim_analog_max ? sim_analog_max : value;
}

int sim_direction(const sim_box& box, int n)
{
    if (!output_number(n))
        return 0;
    // Needs no handle, so the outputs can still be shown after a close.
    return (box.mask >> (2 * (n - 1))) & 3;
}

void sim_power_off(sim_box& box)
{
    box = sim_box();
}
