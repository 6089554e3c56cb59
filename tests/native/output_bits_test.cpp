// The output word as the motor commands change it, and how replies read as
// switch states.
#include <gtest/gtest.h>

#include "driver_exports.h"
#include "output_bits.h"

namespace {

struct step {
    int32_t motor, direction;
    uint32_t word_after;
};

TEST(output_word, motor_sequences)
{
    const struct {
        uint32_t start;
        std::vector<step> steps;
    } sequences[] = {
        // one motor through both directions and off, never both bits at once
        {0, {{1, 1, 0x0001}, {1, 2, 0x0002}, {1, 0, 0x0000}}},
        // other motors untouched
        {0x0101, {{3, 2, 0x0121}, {8, 2, 0x8121}, {5, 0, 0x8021}}},
        // any direction outside 0-2 is the stop-all, whatever the motor number
        {0xFFFF, {{4, 3, 0}}},
        {0x5555, {{2, -1, 0}}},
        {0x5555, {{99, 7, 0}}},
        // motors outside 1-8 have no bits
        {0x0011, {{0, 1, 0x0011}, {9, 2, 0x0011}, {-1, 0, 0x0011}, {INT32_MIN, 1, 0x0011}}},
        // slave motors set the high byte even where no slave box is attached
        {0, {{5, 1, 0x0100}, {6, 1, 0x0500}}},
    };
    for (const auto& s : sequences) {
        uint32_t word = s.start;
        for (const step& st : s.steps) {
            word = apply_motor(word, st.motor, st.direction);
            EXPECT_EQ(word, st.word_after) << "motor " << st.motor << " direction " << st.direction;
        }
    }
}

// Motor n owns bits 2(n-1) (direction 1) and 2(n-1)+1 (direction 2) of the
// 16-bit output word; input n is bit n-1 of the input word.
TEST(output_word, masks_follow_the_bit_rule)
{
    for (int n = 1; n <= 8; ++n) {
        const unsigned low = 2 * (n - 1);
        EXPECT_EQ(dir1_bits[n], 1u << low) << n;
        EXPECT_EQ(dir2_bits[n], 1u << (low + 1)) << n;
        EXPECT_EQ(keep_masks[n], 0xFFFFu & ~(3u << low)) << n;
    }
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(input_masks[n], 1u << (n - 1)) << n;
}

TEST(inputs, closed_when_the_bit_is_set)
{
    EXPECT_TRUE(input_closed(0x04, 3));
    EXPECT_FALSE(input_closed(0x00, 3));
    EXPECT_TRUE(input_closed(0x8000, 16));
    EXPECT_TRUE(input_closed(0x0100, 9));
    EXPECT_FALSE(input_closed(0x00FF, 9));   // master-only reply: no slave bits
}

TEST(inputs, no_reply_and_unknown_inputs_read_open)
{
    for (int32_t n = 1; n <= 16; ++n)
        EXPECT_FALSE(input_closed(NO_REPLY, n)) << n;
    for (int32_t n : {0, 17, -1, 32768, INT32_MIN})
        EXPECT_FALSE(input_closed(0xFFFF, n)) << n;
}

}
