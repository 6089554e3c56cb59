/*
 * A run of motor commands from some starting word, and input tests on the
 * words and replies met on the way, against the field model. The mask
 * tables themselves are checked against the field layout once.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "driver_exports.h"
#include "motor_model.h"
#include "output_bits.h"

namespace {

const int32_t odd_numbers[16] = {
    -1, INT32_MIN, INT32_MAX, 32768, -32767, 256, 257, 9, 0, 16, 17, -2, 65536 + 1, 3, 4, 2,
};

/* mostly small numbers, sometimes the ones a list item can bring */
int32_t number_from(uint8_t b, int32_t modulus)
{
    return b < 0xF0 ? b % modulus : odd_numbers[b & 0x0F];
}

void check_tables()
{
    for (int32_t n = 1; n <= 8; ++n) {
        const uint32_t field = uint32_t(3) << (2 * (n - 1));
        if (keep_masks[n] != (0xFFFFu & ~field) || dir1_bits[n] != (field & 0x5555u) ||
            dir2_bits[n] != (field & 0xAAAAu)) {
            fprintf(stderr, "mask tables wrong for motor %d\n", n);
            abort();
        }
    }
    for (int32_t n = 1; n <= 16; ++n)
        if (input_masks[n] != uint32_t(1) << (n - 1)) {
            fprintf(stderr, "input mask wrong for input %d\n", n);
            abort();
        }
}

void check_input(uint32_t reply, int32_t n)
{
    if (input_closed(reply, n) != model_input_closed(reply, n)) {
        fprintf(stderr, "input_closed(%08X, %d) = %d, model %d\n", reply, n, input_closed(reply, n),
                model_input_closed(reply, n));
        abort();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool tables_checked = (check_tables(), true);
    (void)tables_checked;

    if (size < 2)
        return 0;
    uint32_t word = data[0] | (uint32_t(data[1]) << 8);
    uint32_t model = word;
    for (size_t i = 2; i + 1 < size; i += 2) {
        const int32_t n = number_from(data[i], 10);
        const int32_t direction = number_from(data[i + 1], 4);
        const uint32_t before = word;
        word = apply_motor(word, n, direction);
        model = model_motor(model, n, direction);
        if (word != model) {
            fprintf(stderr, "motor(%d, %d) from %04X gives %04X, model %04X\n", n, direction, before, word, model);
            abort();
        }
        const int32_t input = number_from(data[i], 18);
        check_input(word, input);
        check_input(NO_REPLY, input);
        check_input(word | (uint32_t(data[i + 1]) << 8), input);
    }
    return 0;
}
