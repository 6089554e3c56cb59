// Frame coding: what goes on the line for each frame, and what a reply
// decodes to, whole, partial or absent.
#include <gtest/gtest.h>

#include <vector>

#include "protocol.h"

namespace {

// Copies only the bytes build_request reports as written, so comparing the vectors checks the
// frame's length as well as its content.
std::vector<uint8_t> request_of(frame_kind kind, int32_t channel, uint32_t word)
{
    uint8_t bytes[longest_request] = {};
    const size_t n = build_request(kind, channel, word, bytes);
    return std::vector<uint8_t>(bytes, bytes + n);
}

TEST(frames, slave_mode_one_alone_means_the_master_box_alone)
{
    EXPECT_EQ(digital_frame(1), frame_digital_master);
    EXPECT_EQ(analog_frame(1), frame_analog_master);
    // Only 1 selects the master frames; zero, negative and larger modes all fall to the frames for
    // both boxes.
    for (int32_t mode : {0, 2, 3, -1}) {
        EXPECT_EQ(digital_frame(mode), frame_digital_both) << mode;
        EXPECT_EQ(analog_frame(mode), frame_analog_both) << mode;
    }
}

TEST(frames, requests_carry_the_output_word)
{
    // The two bytes differ, so a swapped order would show: 0x21, the low byte, goes first and 0x81
    // follows. Master frames drop the high byte.
    const uint32_t word = 0x8121;
    EXPECT_EQ(request_of(frame_digital_both, 0, word), (std::vector<uint8_t>{0xC2, 0x21, 0x81}));
    EXPECT_EQ(request_of(frame_digital_master, 0, word), (std::vector<uint8_t>{0xC1, 0x21}));
    EXPECT_EQ(request_of(frame_analog_master, 0, word), (std::vector<uint8_t>{0xC5, 0x21}));
    EXPECT_EQ(request_of(frame_analog_both, 0, word), (std::vector<uint8_t>{0xC6, 0x21, 0x81}));
    // Any channel other than 0, negative ones included, selects the second analog input: the
    // command byte rises by 4, from 0xC5 to 0xC9 and from 0xC6 to 0xCA.
    for (int32_t channel : {1, 5, -1, INT32_MIN}) {
        EXPECT_EQ(request_of(frame_analog_master, channel, word), (std::vector<uint8_t>{0xC9, 0x21}));
        EXPECT_EQ(request_of(frame_analog_both, channel, word), (std::vector<uint8_t>{0xCA, 0x21, 0x81}));
    }
}

struct reply_case {
    frame_kind kind;
    std::vector<uint8_t> reply;
    uint32_t value;
};

// Byte order differs within a reply: digital bytes come low first (0x34, 0x12 is 0x1234), the
// analog value high first (0x01, 0x23 is 291). Analog values above 1023 are capped, so 0x0400 =
// 1024 reads as 1023.
const reply_case reply_cases[] = {
    {frame_digital_master, {0x00}, 0},
    {frame_digital_master, {0xA5}, 0xA5},
    {frame_digital_both, {0x34, 0x12}, 0x1234},
    {frame_analog_master, {0x77, 0x01, 0x23}, 291},
    {frame_analog_master, {0x00, 0x04, 0x00}, 1023},
    {frame_analog_master, {0x00, 0xFF, 0xFF}, 1023},
    {frame_analog_master, {0xFF, 0x03, 0xFF}, 1023},
    {frame_analog_both, {0x11, 0x22, 0x02, 0x10}, 528},
    // nothing, or part of the frame: no value is made of bytes that never came
    {frame_digital_master, {}, NO_REPLY},
    {frame_digital_both, {}, NO_REPLY},
    {frame_digital_both, {0x34}, NO_REPLY},
    {frame_analog_master, {0x00, 0x01}, NO_REPLY},
    {frame_analog_master, {0x00}, NO_REPLY},
    {frame_analog_both, {0x00, 0x00, 0x02}, NO_REPLY},
};

TEST(replies, decode_table)
{
    for (const reply_case& c : reply_cases) {
        // If the length were ignored, the one-byte reply 0x34 to a two-byte frame would decode as
        // 0xEE34 instead of NO_REPLY.
        uint8_t bytes[longest_reply] = {0xEE, 0xEE, 0xEE, 0xEE};   // stale bytes must not count
        std::copy(c.reply.begin(), c.reply.end(), bytes);
        EXPECT_EQ(decode_reply(c.kind, bytes, c.reply.size()), c.value)
            << "kind " << c.kind << ", " << c.reply.size() << " bytes";
    }
}

TEST(replies, lengths)
{
    // One digital byte for each box, plus two bytes for the analog value where the frame asks for
    // one.
    EXPECT_EQ(reply_length(frame_digital_master), 1u);
    EXPECT_EQ(reply_length(frame_digital_both), 2u);
    EXPECT_EQ(reply_length(frame_analog_master), 3u);
    EXPECT_EQ(reply_length(frame_analog_both), 4u);
}

}
