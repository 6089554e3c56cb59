/*
 * The output word as eight two-bit fields, one per motor, changed by
 * shifting rather than through the driver's mask tables; and an input as
 * one bit of the reply.
 */
#ifndef MOTOR_MODEL_H
#define MOTOR_MODEL_H

#include <stdint.h>

/* Direction 0 off, 1 and 2 the two directions; anything else switches both
   boxes off. A motor number outside 1-8 has no field and changes nothing. */
inline uint32_t model_motor(uint32_t word, int32_t n, int32_t direction)
{
    if (direction != 0 && direction != 1 && direction != 2)
        return 0;
    if (n < 1 || n > 8)
        return word;
    const int shift = 2 * (n - 1);
    const uint32_t field = uint32_t(3) << shift;
    return ((word & 0xFFFF) & ~field) | (uint32_t(direction) << shift);
}

/* A reply that never came reads open, and so does an input without a bit. */
inline bool model_input_closed(uint32_t reply, int32_t n)
{
    if (reply == 0x1FFFF || n < 1 || n > 16)
        return false;
    return ((reply >> (n - 1)) & 1) != 0;
}

#endif
