/*
 * The box's wire protocol: four request-reply frames, each carrying the
 * whole output state. The driver always speaks first; the box answers with
 * the input bits or an analog value. Pure code, no Win32: the link layer
 * hands bytes in and out.
 *
 *   digital, master only      C1 lo          -> in_lo
 *   digital, master + slave   C2 lo hi       -> in_lo in_hi
 *   analog,  master only      C5|C9 lo       -> x  a_hi a_lo
 *   analog,  master + slave   C6|CA lo hi    -> x y a_hi a_lo
 *
 * C5/C6 read the first analog input, C9/CA the second.
 */
#ifndef PROTOCOL_H
#define PROTOCOL_H

#include <stddef.h>
#include <stdint.h>

#include "driver_exports.h"   /* NO_REPLY */

enum frame_kind {
    frame_digital_master,
    frame_digital_both,
    frame_analog_master,
    frame_analog_both,
};

static const size_t longest_request = 3;
static const size_t longest_reply = 4;

/* slave_mode 1 means the master box alone; every other value, the 0 of a
   driver that was never prepared included, means master plus slave. */
frame_kind digital_frame(int32_t slave_mode);
frame_kind analog_frame(int32_t slave_mode);

/* Fill request (longest_request bytes) and return its length. channel
   matters for the analog frames only: 0 is the first input, any other value
   the second. */
size_t build_request(frame_kind kind, int32_t channel, uint32_t output_word, uint8_t* request);

size_t reply_length(frame_kind kind);

/* Decode count bytes of a reply. Anything short of the whole frame is
   NO_REPLY: a value is never made of bytes that did not arrive. Analog
   values above 1023 are capped at 1023. */
uint32_t decode_reply(frame_kind kind, const uint8_t* reply, size_t count);

#endif
