/*
 * Decoding of number-or-list arguments; see number_or_list.h.
 *
 * Items are separated by single blanks; one blank is allowed after '[' and
 * one before ']'. An item runs to the next blank anywhere in the rest of the
 * text, and only the last item (one with no blank behind it) ends at ']'.
 * The host has always split its lists that way, so "[1 2] 3" stops at the
 * item "2]" while "[1 2]xyz" is complete.
 */
#include "number_or_list.h"

#include <stdint.h>

#include "integer_syntax.h"

namespace {

const char* find_char(const char* p, char c)
{
    for (; *p != '\0'; ++p)
        if (*p == c)
            return p;
    return nullptr;
}

}

argument_outcome decode_list_text(const char* text, item_action action, void* context)
{
    if (text[0] != '[')
        return not_a_list;
    const char* p = text + 1;
    if (*p == ' ')
        ++p;
    for (;;) {
        const char* const blank = find_char(p, ' ');
        const char* end = blank;
        if (!blank) {
            end = find_char(p, ']');
            if (!end)
                return list_stopped;   /* no closing bracket: stop at the unterminated item */
        }
        int32_t value;
        if (!parse_list_item(p, static_cast<size_t>(end - p), &value))
            return list_stopped;
        action(value, context);
        if (!blank || blank[1] == ']')
            return list_complete;
        p = blank + 1;
    }
}

argument_outcome number_or_list(int32_t raw, item_action action, void* context)
{
    if (raw >= -32767 && raw <= 32768) {
        action(raw, context);
        return single_number;
    }
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<uint32_t>(raw)));
    return decode_list_text(text, action, context);
}
