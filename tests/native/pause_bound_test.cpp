// Rounding of the pause argument to a millisecond bound, on the double's
// bit pattern alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "pause_bound.h"

namespace {

// Hands the double over as its two 32-bit halves, low word first. The memcpy keeps the exact bit
// pattern, which a numeric cast would not.
uint32_t bound_of(double tenths)
{
    uint64_t bits;
    memcpy(&bits, &tenths, sizeof bits);
    return pause_bound_ms(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

TEST(pause_bound, halves_go_to_the_even_neighbour)
{
    // One tenth is 100 ms, so 2.5 tenths lies between 200 and 300 and goes to the even 2. The
    // doubles next to 2.5 on either side give 200 and 300.
    const struct {
        double tenths;
        uint32_t ms;
    } cases[] = {
        {0, 0}, {0.4, 0}, {0.5, 0}, {0.6, 100}, {1, 100}, {1.5, 200}, {2.5, 200}, {3.5, 400},
        {10, 1000}, {2.4999999999999996, 200}, {2.5000000000000004, 300}, {123456.5, 12345600},
        {42949672, 4294967200u}, {5e-324, 0}, {2.2250738585072014e-308, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bound_of(c.tenths), c.ms) << c.tenths;
}

TEST(pause_bound, nonsense_waits_as_for_nothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double tenths : {-0.0, -0.4, -0.5, -1.0, -1e300, -inf, std::nan(""), -std::nan("")})
        EXPECT_EQ(bound_of(tenths), 0u) << tenths;
    // a signalling NaN pattern, which must never reach the FPU
    EXPECT_EQ(pause_bound_ms(0x00000001, 0x7FF00000), 0u);
    EXPECT_EQ(pause_bound_ms(0x00000000, 0xFFF40000), 0u);
}

TEST(pause_bound, beyond_32_bits_is_the_longest_wait_that_still_ends)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 42949673 tenths would be 4294967300 ms, just past 2^32 = 4294967296.
    for (double tenths : {42949673.0, 1e10, 1.8446744073709552e19, 1e300, inf})
        EXPECT_EQ(bound_of(tenths), longest_pause_bound) << tenths;
}

}
