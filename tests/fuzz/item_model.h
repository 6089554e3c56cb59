/*
 * What a list item reads as, worked out character by character through the
 * states of the item syntax, with the range decided on the digits as text.
 * Deliberately no arithmetic shared with the driver: the fuzzers hold the
 * driver's reading against this one.
 */
#ifndef ITEM_MODEL_H
#define ITEM_MODEL_H

#include <stdint.h>
#include <string.h>

#include <string>

struct model_reading {
    bool ok;
    int64_t value;   /* wide enough for both syntaxes */
};

inline bool model_is_decimal(unsigned char c)
{
    return c != '\0' && strchr("0123456789", c) != nullptr;
}

inline bool model_is_hex(unsigned char c)
{
    return c != '\0' && strchr("0123456789abcdefABCDEF", c) != nullptr;
}

inline unsigned model_hex_value(unsigned char c)
{
    const char* const digits = "0123456789abcdef";
    const unsigned char lower = c >= 'A' && c <= 'F' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    return static_cast<unsigned>(strchr(digits, lower) - digits);
}

inline std::string model_without_leading_zeros(const std::string& digits)
{
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

/* The item syntax: leading blanks; then a sign and decimal digits, or a
   prefix ($ x X 0x 0X) and at most eight significant hex digits, wrapping
   at 80000000, or decimal digits; decimal within 32 bits signed. */
inline model_reading model_list_item(const std::string& item)
{
    enum state { leading, after_sign, signed_digits, lone_zero, after_prefix,
                 hex_digits, plain_digits, rejected };
    state s = leading;
    bool minus = false;
    bool hex = false;
    std::string digits;
    for (const char ch : item) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (s) {
        case leading:
            if (c == ' ') {
            } else if (c == '-' || c == '+') {
                minus = c == '-';
                s = after_sign;
            } else if (c == '$' || c == 'x' || c == 'X') {
                hex = true;
                s = after_prefix;
            } else if (c == '0') {
                digits += ch;
                s = lone_zero;   /* decimal 0 so far, or the start of 0x */
            } else if (model_is_decimal(c)) {
                digits += ch;
                s = plain_digits;
            } else {
                s = rejected;
            }
            break;
        case after_sign:
        case signed_digits:
            if (model_is_decimal(c)) {
                digits += ch;
                s = signed_digits;
            } else {
                s = rejected;
            }
            break;
        case lone_zero:
            if (c == 'x' || c == 'X') {
                digits.clear();
                hex = true;
                s = after_prefix;
            } else if (model_is_decimal(c)) {
                digits += ch;
                s = plain_digits;
            } else {
                s = rejected;
            }
            break;
        case after_prefix:
        case hex_digits:
            if (model_is_hex(c)) {
                digits += ch;
                s = hex_digits;
            } else {
                s = rejected;
            }
            break;
        case plain_digits:
            if (model_is_decimal(c))
                digits += ch;
            else
                s = rejected;
            break;
        case rejected:
            break;
        }
    }
    if (s != signed_digits && s != lone_zero && s != hex_digits && s != plain_digits)
        return {false, 0};

    const std::string significant = model_without_leading_zeros(digits);
    if (hex) {
        if (significant.size() > 8)
            return {false, 0};
        uint64_t v = 0;
        for (const char ch : significant)
            v = v * 16 + model_hex_value(static_cast<unsigned char>(ch));
        /* eight hex digits are the 32 bits as they are: from 80000000 on negative */
        return {true, v >= 0x80000000u ? static_cast<int64_t>(v) - 0x100000000ll : static_cast<int64_t>(v)};
    }
    /* the range, decided on the text: at most ten digits, and at ten digits
       not above the limit, compared character by character */
    const std::string limit = minus ? "2147483648" : "2147483647";
    if (significant.size() > limit.size() ||
        (significant.size() == limit.size() && significant > limit))
        return {false, 0};
    const int64_t magnitude = significant.empty() ? 0 : std::stoll(significant);
    return {true, minus ? -magnitude : magnitude};
}

#endif
