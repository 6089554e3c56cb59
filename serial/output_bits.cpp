/*
 * Mask tables of the outputs and inputs; see output_bits.h.
 */
#include "output_bits.h"

#include "driver_exports.h"

const uint32_t keep_masks[9] = {
    0, 0xFFFC, 0xFFF3, 0xFFCF, 0xFF3F, 0xFCFF, 0xF3FF, 0xCFFF, 0x3FFF,
};
const uint32_t dir1_bits[9] = {
    0, 0x0001, 0x0004, 0x0010, 0x0040, 0x0100, 0x0400, 0x1000, 0x4000,
};
const uint32_t dir2_bits[9] = {
    0, 0x0002, 0x0008, 0x0020, 0x0080, 0x0200, 0x0800, 0x2000, 0x8000,
};
const uint32_t input_masks[17] = {
    0,      0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
    0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000,
};

uint32_t apply_motor(uint32_t output_word, int32_t n, int32_t direction)
{
    if (direction < 0 || direction > 2)
        return 0;
    if (n < 1 || n > 8)
        return output_word;
    /* clear first, so a motor goes from one direction to the other in one frame */
    const uint32_t kept = output_word & keep_masks[n];
    if (direction == 1)
        return kept | dir1_bits[n];
    if (direction == 2)
        return kept | dir2_bits[n];
    return kept;
}

bool input_closed(uint32_t reply, int32_t n)
{
    if (reply == NO_REPLY || n < 1 || n > 16)
        return false;
    return (reply & input_masks[n]) != 0;
}
