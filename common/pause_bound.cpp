/*
 * Rounding of the pause argument without the FPU; see pause_bound.h.
 */
#include "pause_bound.h"

namespace {

/* Round |value| to an integer, half to even, saturating at 2^63 so the
   caller only needs to compare against its own limit. */
uint64_t round_magnitude(uint64_t bits)
{
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    if (biased != 0)
        mantissa |= uint64_t(1) << 52;          /* hidden bit of a normal number */
    /* value = mantissa * 2^(exponent - 52) */
    const int exponent = (biased == 0 ? 1 : biased) - 1023;
    const int shift = 52 - exponent;            /* bits right of the binary point */
    if (shift <= 0)
        return shift <= -11 ? uint64_t(1) << 63 : mantissa << -shift;
    if (shift > 53)
        return 0;                               /* below one half */
    const uint64_t whole = mantissa >> shift;
    const uint64_t rest = mantissa & ((uint64_t(1) << shift) - 1);
    const uint64_t half = uint64_t(1) << (shift - 1);
    if (rest > half || (rest == half && (whole & 1)))
        return whole + 1;
    return whole;
}

}

uint32_t pause_bound_ms(uint32_t lo, uint32_t hi)
{
    const uint64_t bits = (uint64_t(hi) << 32) | lo;
    const bool negative = (bits >> 63) != 0;
    const bool not_a_number = ((bits >> 52) & 0x7FF) == 0x7FF && (bits & ((uint64_t(1) << 52) - 1)) != 0;
    if (not_a_number)
        return 0;
    const uint64_t tenths = round_magnitude(bits & ~(uint64_t(1) << 63));
    if (negative || tenths == 0)
        return 0;                               /* -0.4 rounds to -0: no wait either */
    if (tenths > longest_pause_bound / 100)
        return longest_pause_bound;
    return static_cast<uint32_t>(tenths * 100);
}
