/*
 * Requests and replies of all four frames against the frame table: the
 * request bytes for an output word and a channel, and the value of a reply
 * of every length from none to the whole frame. Each reply lies in a heap
 * block of exactly the bytes that arrived, so reading a byte that never
 * came is reported.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "frame_model.h"
#include "protocol.h"

namespace {

uint32_t word_at(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t input[13] = {};
    memcpy(input, data, size < sizeof input ? size : sizeof input);
    const uint32_t output_word = word_at(input);
    const int32_t channel = static_cast<int32_t>(word_at(input + 4));
    const int32_t slave_mode = static_cast<int32_t>(word_at(input + 8));
    const uint8_t* const reply_bytes = input + 9;   /* up to four */

    if (digital_frame(slave_mode) != (slave_mode == 1 ? frame_digital_master : frame_digital_both) ||
        analog_frame(slave_mode) != (slave_mode == 1 ? frame_analog_master : frame_analog_both)) {
        fprintf(stderr, "slave_mode %d picks the wrong frames\n", slave_mode);
        abort();
    }

    for (const model_frame& f : model_frames) {
        std::unique_ptr<uint8_t[]> request(new uint8_t[longest_request]);
        memset(request.get(), 0xEE, longest_request);
        const size_t length = build_request(f.kind, channel, output_word, request.get());
        const std::vector<uint8_t> expected = model_request(f, channel, output_word);
        if (length != expected.size() || memcmp(request.get(), expected.data(), length) != 0) {
            fprintf(stderr, "frame %d, channel %d, output word %08X: request", int(f.kind), channel, output_word);
            for (size_t i = 0; i < length && i < longest_request; ++i)
                fprintf(stderr, " %02X", request[i]);
            fprintf(stderr, ", table");
            for (const uint8_t b : expected)
                fprintf(stderr, " %02X", b);
            fprintf(stderr, "\n");
            abort();
        }
        if (reply_length(f.kind) != f.reply_length || f.reply_length > longest_reply) {
            fprintf(stderr, "frame %d: reply length %zu, table %zu\n", int(f.kind), reply_length(f.kind),
                    f.reply_length);
            abort();
        }
        for (size_t count = 0; count <= f.reply_length; ++count) {
            std::unique_ptr<uint8_t[]> reply(new uint8_t[count]);
            memcpy(reply.get(), reply_bytes, count);
            const uint32_t value = decode_reply(f.kind, reply.get(), count);
            const uint32_t model = model_reply(f, reply_bytes, count);
            if (value != model) {
                fprintf(stderr, "frame %d, %zu of %zu bytes", int(f.kind), count, f.reply_length);
                for (size_t i = 0; i < count; ++i)
                    fprintf(stderr, " %02X", reply_bytes[i]);
                fprintf(stderr, ": decoded %u, table %u\n", value, model);
                abort();
            }
        }
    }
    return 0;
}
