/*
 * Frame coding of the box protocol; see protocol.h for the frames.
 */
#include "protocol.h"

frame_kind digital_frame(int32_t slave_mode)
{
    return slave_mode == 1 ? frame_digital_master : frame_digital_both;
}

frame_kind analog_frame(int32_t slave_mode)
{
    return slave_mode == 1 ? frame_analog_master : frame_analog_both;
}

size_t build_request(frame_kind kind, int32_t channel, uint32_t output_word, uint8_t* request)
{
    const bool first_input = channel == 0;
    switch (kind) {
    case frame_digital_master: request[0] = 0xC1; break;
    case frame_digital_both:   request[0] = 0xC2; break;
    case frame_analog_master:  request[0] = first_input ? 0xC5 : 0xC9; break;
    case frame_analog_both:    request[0] = first_input ? 0xC6 : 0xCA; break;
    }
    // The cast keeps the low byte, motors 1-4: a word of 0x1234 goes out as 0x34, then 0x12 when
    // the slave box is addressed.
    request[1] = static_cast<uint8_t>(output_word);
    // request[2] stays unwritten here, so only the returned number of bytes may be sent.
    if (kind == frame_digital_master || kind == frame_analog_master)
        return 2;   /* the master box alone takes only its own outputs */
    request[2] = static_cast<uint8_t>(output_word >> 8);
    return 3;
}

size_t reply_length(frame_kind kind)
{
    switch (kind) {
    case frame_digital_master: return 1;
    case frame_digital_both:   return 2;
    case frame_analog_master:  return 3;
    case frame_analog_both:    return 4;
    }
    // Reached only by a value outside the enum. In decode_reply a length of 0 passes the count
    // check, and the switch there then ends in NO_REPLY.
    return 0;
}

uint32_t decode_reply(frame_kind kind, const uint8_t* reply, size_t count)
{
    const size_t length = reply_length(kind);
    // Tested before any byte of reply is read; bytes beyond the frame's length are ignored.
    if (count < length)
        return NO_REPLY;
    switch (kind) {
    case frame_digital_master:
        return reply[0];
    case frame_digital_both:
        return reply[0] | (uint32_t(reply[1]) << 8);   /* inputs 1-8 first */
    case frame_analog_master:
    // Indexing from the end serves both frames: bytes 1 and 2 of three, or 2 and 3 of four. A
    // final 0x02 0x9A gives 0x029A, 666.
    case frame_analog_both: {
        /* the value comes last, high byte first; the leading bytes are unused */
        const uint32_t value = (uint32_t(reply[length - 2]) << 8) | reply[length - 1];
        return value > 1023 ? 1023 : value;
    }
    }
    return NO_REPLY;
}
