/*
 * Integer syntax of list items and of the slave setting; see
 * integer_syntax.h.
 */
#include "integer_syntax.h"

#include <string.h>

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_decimal(char c)
{
    return c >= '0' && c <= '9';
}

/* Hex digits filling [p, end) exactly, at most max_digits of them counted
   from the first non-zero one. */
bool read_hex(const char* p, const char* end, int max_digits, uint64_t* value)
{
    if (p == end)
        return false;
    uint64_t v = 0;
    int significant = 0;
    for (; p < end; ++p) {
        const int d = hex_digit(*p);
        if (d < 0)
            return false;
        if (significant > 0 || d != 0)
            ++significant;
        if (significant > max_digits)
            return false;
        v = (v << 4) | uint64_t(d);
    }
    *value = v;
    return true;
}

/* Decimal digits filling [p, end) exactly, with a value of at most limit. */
bool read_decimal(const char* p, const char* end, uint64_t limit, uint64_t* value)
{
    if (p == end)
        return false;
    uint64_t v = 0;
    for (; p < end; ++p) {
        if (!is_decimal(*p))
            return false;
        const uint64_t d = uint64_t(*p - '0');
        if (v > (limit - d) / 10)
            return false;
        v = v * 10 + d;
    }
    *value = v;
    return true;
}

/* Length of a hex prefix at p, 0 if none. The item syntax also takes a bare
   'x' or 'X'; the setting syntax does not. */
size_t hex_prefix(const char* p, const char* end, bool bare_x)
{
    if (p < end && *p == '$')
        return 1;
    if (bare_x && p < end && (*p == 'x' || *p == 'X'))
        return 1;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return 2;
    return 0;
}

}

bool parse_list_item(const char* text, size_t length, int32_t* value)
{
    const char* p = text;
    const char* const end = text + length;
    while (p < end && *p == ' ')
        ++p;
    uint64_t v = 0;
    if (p < end && (*p == '-' || *p == '+')) {
        /* a sign takes decimal digits only: '-$1' is no item */
        const bool minus = *p == '-';
        if (!read_decimal(p + 1, end, minus ? 0x80000000u : 0x7FFFFFFFu, &v))
            return false;
        *value = static_cast<int32_t>(minus ? 0u - uint32_t(v) : uint32_t(v));
        return true;
    }
    if (const size_t prefix = hex_prefix(p, end, true)) {
        if (!read_hex(p + prefix, end, 8, &v))
            return false;
        *value = static_cast<int32_t>(uint32_t(v));   /* $FFFFFFFF is -1 */
        return true;
    }
    if (!read_decimal(p, end, 0x7FFFFFFFu, &v))
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

bool parse_setting_integer(const char* text, int64_t* value)
{
    const char* p = text;
    const char* const end = text + strlen(text);
    while (p < end && *p == ' ')
        ++p;
    bool minus = false;
    if (p < end && (*p == '-' || *p == '+')) {
        minus = *p == '-';
        ++p;
    }
    uint64_t v = 0;
    if (const size_t prefix = hex_prefix(p, end, false)) {
        if (!read_hex(p + prefix, end, 16, &v))
            return false;
    } else if (!read_decimal(p, end, minus ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1, &v)) {
        return false;
    }
    /* two's complement: large hex wraps negative, '-' negates afterwards */
    *value = static_cast<int64_t>(minus ? 0 - v : v);
    return true;
}

int32_t slave_mode_of(const char* text)
{
    int64_t number = 0;
    return parse_setting_integer(text, &number) && static_cast<uint32_t>(number) == 2 ? 2 : 1;
}
