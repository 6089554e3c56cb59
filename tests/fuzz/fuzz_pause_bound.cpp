/*
 * The pause bound from the double's bit pattern against the floating-point
 * model. Besides the raw pattern of the input, each input also yields a
 * whole number of tenths with the halves and their neighbours around it,
 * where rounding to even matters, and a fixed set of edge values is
 * checked once.
 */
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pause_bound.h"
#include "pause_model.h"

namespace {

void check_bits(uint64_t bits)
{
    const uint32_t lo = static_cast<uint32_t>(bits);
    const uint32_t hi = static_cast<uint32_t>(bits >> 32);
    const double d = model_double_of(lo, hi);
    const uint32_t bound = pause_bound_ms(lo, hi);
    const uint32_t model = model_pause_bound(d);
    if (bound != model) {
        fprintf(stderr, "pause_bound_ms(%08X, %08X) = %u, model %u (duration %.17g)\n", lo, hi, bound, model, d);
        abort();
    }
}

void check(double d)
{
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    check_bits(bits);
}

void check_edges()
{
    const double edges[] = {
        0.0, -0.0, 0.5, 1.5, 2.5, 3.5, -0.4, -0.5, -0.6, -1.0, 0.49999999999999994, 1.0,
        DBL_MIN, -DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MAX, -DBL_MAX, INFINITY, -INFINITY,
        4503599627370496.0,  /* 2^52: no fraction bits left */
        4503599627370497.0, 9007199254740992.0, 9223372036854775808.0, 18446744073709551616.0,
        42949672.0, 42949672.5, 42949673.0, 42949673.5, 42949671.5, 42949672.4999999,
        nextafter(42949672.5, INFINITY), nextafter(42949672.5, 0.0),
    };
    for (const double d : edges)
        check(d);
    const uint64_t patterns[] = {
        0x7FF0000000000001ull, 0x7FF8000000000000ull, 0xFFF8000000000000ull, 0xFFFFFFFFFFFFFFFFull,
        0x7FFFFFFFFFFFFFFFull, 0x0000000000000001ull, 0x8000000000000001ull,
    };
    for (const uint64_t p : patterns)
        check_bits(p);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool edges_checked = (check_edges(), true);
    (void)edges_checked;

    uint8_t input[12] = {};
    memcpy(input, data, size < sizeof input ? size : sizeof input);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | input[i];
    check_bits(bits);

    /* a whole number of tenths up to 2^27, past the 32-bit limit at 42949672 */
    const uint32_t n = (input[8] | (uint32_t(input[9]) << 8) | (uint32_t(input[10]) << 16) |
                        (uint32_t(input[11]) << 24)) & ((1u << 27) - 1);
    const double whole = n;
    const double half = whole + 0.5;
    const double values[] = {whole, half, nextafter(half, INFINITY), nextafter(half, -INFINITY),
                             -half, whole / 10, nextafter(whole, -INFINITY)};
    for (const double d : values)
        check(d);
    return 0;
}
