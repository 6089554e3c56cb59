/*
 * The rules of the simulated interface, one code path for both builds of
 * our Zendro40.DLL: the test build, whose state lives in an INI file, and
 * the practice box, whose state lives with its window. Given the box's
 * state and a vendor call's arguments, these say what the call returns
 * and how the state changes. No windows.h: they are tested natively.
 *
 * Numbering and values:
 *   handle      sim_handle while open; every other handle is refused
 *   outputs     1-8; a motor is an output pair of the box, so output n and
 *               motor n are the same thing
 *   directions  0 off, 1 left, 2 right; rbSetLamp state non-zero = 1, 0 = 0
 *   mask        two bits per motor, motor n owns bit 2(n-1) for left and
 *               the bit above it for right; a pair with both bits set, or
 *               a bit above 15, is refused
 *   inputs      1-8, 1 closed, 0 open (0 also for any other number, or a
 *               refused handle)
 *   analog      channels 0 and 1, values 0-1023
 * Setters return 0, or sim_refused (nothing changes then). The mask and
 * analog getters return sim_refused for a refused handle or channel.
 */
#ifndef ZENDRO40_RULES_H
#define ZENDRO40_RULES_H

#include <stdint.h>

const int32_t sim_handle = 0x00004001;
const int32_t sim_no_interface = static_cast<int32_t>(0xE0000001u); /* the vendor's "no interface" */
const int32_t sim_refused = -1;
const int sim_outputs = 8;
const int sim_inputs = 8;
const int32_t sim_analog_max = 1023;

struct sim_box {
    bool open = false;       /* an interface handle is out */
    int32_t mask = 0;        /* two bits per motor, as rbGetMotors reports it */
    uint8_t inputs = 0;      /* bit n-1: input n closed */
    int32_t analog[2] = {0, 0};
};

/* the vendor's eight functions; present is false for an unplugged box */
int32_t sim_open(sim_box& box, bool present);
int32_t sim_close(sim_box& box, int32_t handle);
int32_t sim_set_lamp(sim_box& box, int32_t handle, int32_t n, int32_t state);
int32_t sim_set_motor(sim_box& box, int32_t handle, int32_t n, int32_t direction);
int32_t sim_set_motors(sim_box& box, int32_t handle, int32_t mask);
int32_t sim_get_motors(const sim_box& box, int32_t handle);
int32_t sim_get_input(const sim_box& box, int32_t handle, int32_t n);
int32_t sim_get_analog(const sim_box& box, int32_t handle, int32_t channel);

/* what a person does at the box: numbers outside 1-8 or 0-1 change
   nothing; an analog value is clamped to 0-1023 */
void sim_set_switch(sim_box& box, int32_t n, bool closed);
void sim_set_knob(sim_box& box, int32_t channel, int32_t value);

/* motor n's direction, 0 for a number outside 1-8 */
int sim_direction(const sim_box& box, int n);

/* the box switched off: no interface, outputs off, switches open, knobs
   at 0, as a box that is switched on again starts */
void sim_power_off(sim_box& box);

#endif
