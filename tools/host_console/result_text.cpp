/*
 * The drivers' results in words; see result_text.h.
 */
#include "result_text.h"

#include <stdio.h>

#include "driver_exports.h"

namespace {

/* the value the serial driver's sensor and poti make of a missing reply */
const int32_t analog_no_reply = NO_REPLY >> 2;

std::string plain_number(int32_t value)
{
    char text[40];
    snprintf(text, sizeof text, "%ld (0x%08lX)", static_cast<long>(value),
             static_cast<unsigned long>(static_cast<uint32_t>(value)));
    return text;
}

std::string hex16(int32_t value)
{
    char text[16];
    snprintf(text, sizeof text, "(0x%04lX)", static_cast<unsigned long>(value));
    return text;
}

bool is_word(int32_t value)
{
    return value >= 0 && value <= 0xFFFF;
}

}

std::string output_word_text(int32_t value)
{
    if (!is_word(value))
        return plain_number(value);
    /* two bits a motor: the lower one direction 1, the upper one direction 2 */
    static const char* const directions[4] = {nullptr, "1", "2", "1+2"};
    std::string text;
    for (int motor = 1; motor <= 8; ++motor) {
        const int bits = (value >> (2 * (motor - 1))) & 3;
        if (bits != 0)
            text += "M" + std::to_string(motor) + "=" + directions[bits] + " ";
    }
    return (text.empty() ? std::string("all off ") : text) + hex16(value);
}

std::string input_word_text(int32_t value)
{
    if (value == static_cast<int32_t>(NO_REPLY))
        return "no reply";
    if (!is_word(value))
        return plain_number(value);
    std::string text;
    for (int input = 1; input <= 16; ++input)
        if (value & (1 << (input - 1)))
            text += " " + std::to_string(input);
    return (text.empty() ? std::string("all open") : "closed" + text) + " " + hex16(value);
}

std::string switch_text(uint8_t al)
{
    if (al == 1)
        return "closed";
    if (al == 0)
        return "open";
    char text[48];
    snprintf(text, sizeof text, "AL = 0x%02X, neither 1 nor 0", al);
    return text;
}

std::string analog_text(int32_t value)
{
    if (value == analog_no_reply)
        return "no reply";
    return std::to_string(value);
}
