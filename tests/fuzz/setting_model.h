/*
 * How the slave setting of the INI file reads as an integer, and the
 * slave_mode it gives. The number is built in 128 bits, so the 64-bit
 * range and the 64-bit wrap of hexadecimal are decided outside the width
 * the driver works in.
 */
#ifndef SETTING_MODEL_H
#define SETTING_MODEL_H

#include <stdint.h>

#include <string>

#include "item_model.h"

typedef unsigned __int128 model_wide;

/* text: the characters before the terminating zero */
inline model_reading model_setting_integer(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        minus = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (text.compare(i, 1, "$") == 0) {
        hex = true;
        i += 1;
    } else if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) {
        hex = true;
        i += 2;
    }
    const std::string digits = text.substr(i);
    if (digits.empty())
        return {false, 0};
    for (const char ch : digits)
        if (!(hex ? model_is_hex(static_cast<unsigned char>(ch)) : model_is_decimal(static_cast<unsigned char>(ch))))
            return {false, 0};

    const std::string significant = model_without_leading_zeros(digits);
    /* 16 hex digits are 64 bits; 20 decimal digits are above 2^63 anyway */
    if (significant.size() > (hex ? 16u : 19u))
        return {false, 0};
    model_wide magnitude = 0;
    for (const char ch : significant)
        magnitude = magnitude * (hex ? 16 : 10) + model_hex_value(static_cast<unsigned char>(ch));

    const model_wide two_63 = model_wide(1) << 63;
    const model_wide two_64 = model_wide(1) << 64;
    if (hex) {
        /* the 64 bits as two's complement, then negated by '-', modulo 2^64 */
        model_wide bits = magnitude % two_64;
        if (minus)
            bits = (two_64 - bits) % two_64;
        const __int128 v = bits >= two_63 ? static_cast<__int128>(bits) - static_cast<__int128>(two_64)
                                          : static_cast<__int128>(bits);
        return {true, static_cast<int64_t>(v)};
    }
    if (magnitude > (minus ? two_63 : two_63 - 1))
        return {false, 0};
    const __int128 v = minus ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
    return {true, static_cast<int64_t>(v)};
}

/* 2 (master and slave) when the text reads as a number that is 2 modulo
   2^32, 1 (master alone) for every other text. */
inline int model_slave_mode(const std::string& text)
{
    const model_reading reading = model_setting_integer(text);
    if (!reading.ok)
        return 1;
    const __int128 v = reading.value;
    const __int128 two_32 = __int128(1) << 32;
    return ((v % two_32) + two_32) % two_32 == 2 ? 2 : 1;
}

#endif
