/*
 * The four frames of the box as a table: what goes out and which reply
 * bytes make the value. Kept apart from the driver's switch statements so
 * the fuzzer can hold one against the other.
 */
#ifndef FRAME_MODEL_H
#define FRAME_MODEL_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "protocol.h"

struct model_frame {
    frame_kind kind;
    uint8_t command_first_input;   /* analog: channel 0 */
    uint8_t command_other_input;   /* analog: any other channel */
    bool carries_high_byte;        /* the slave box's outputs go out too */
    size_t reply_length;
    bool analog;
    size_t value_high;             /* reply byte index that is multiplied by 256 */
    size_t value_low;
};

/* digital: inputs 1-8 first; analog: the value comes last, high byte first */
const model_frame model_frames[4] = {
    {frame_digital_master, 0xC1, 0xC1, false, 1, false, 99, 0},
    {frame_digital_both,   0xC2, 0xC2, true,  2, false, 1,  0},
    {frame_analog_master,  0xC5, 0xC9, false, 3, true,  1,  2},
    {frame_analog_both,    0xC6, 0xCA, true,  4, true,  2,  3},
};

inline std::vector<uint8_t> model_request(const model_frame& f, int32_t channel, uint32_t output_word)
{
    std::vector<uint8_t> request;
    request.push_back(channel == 0 ? f.command_first_input : f.command_other_input);
    request.push_back(static_cast<uint8_t>(output_word % 256));
    if (f.carries_high_byte)
        request.push_back(static_cast<uint8_t>(output_word / 256 % 256));
    return request;
}

inline uint32_t model_reply(const model_frame& f, const uint8_t* reply, size_t count)
{
    if (count < f.reply_length)
        return 0x1FFFF;   /* a value is never made of bytes that did not arrive */
    const uint32_t high = f.value_high < f.reply_length ? reply[f.value_high] : 0;
    const uint32_t value = 256 * high + reply[f.value_low];
    if (f.analog && value > 1023)
        return 1023;
    return value;
}

#endif
