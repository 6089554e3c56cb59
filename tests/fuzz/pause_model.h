/*
 * The pause bound worked out with the host's own floating point: round to
 * nearest with ties to even (nearbyint under FE_TONEAREST), then the bound
 * in long double, where tenths times 100 is exact for every finite double
 * (53 + 7 bits fit the 64-bit significand). Only the driver has to do
 * without floating point; a model may use it.
 */
#ifndef PAUSE_MODEL_H
#define PAUSE_MODEL_H

#include <fenv.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

inline double model_double_of(uint32_t lo, uint32_t hi)
{
    const uint64_t bits = (uint64_t(hi) << 32) | lo;
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

inline uint32_t model_pause_bound(double duration)
{
    if (isnan(duration))
        return 0;
    fesetround(FE_TONEAREST);
    const double tenths = nearbyint(duration);
    if (!(tenths > 0))
        return 0;   /* negative, -0 and 0 wait as for 0 */
    const long double ms = static_cast<long double>(tenths) * 100;
    if (ms > 4294967295.0L)
        return 0xFFFFFFFEu;   /* beyond 32 bits: the longest bound that still ends */
    return static_cast<uint32_t>(ms);
}

#endif
