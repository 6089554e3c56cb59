/*
 * Decoding of number-or-list arguments; see number_or_list.h.
 *
 * Items are separated by single blanks; one blank is allowed after '[' and
 * one before ']'. An item runs to the next blank anywhere in the rest of the
 * text, and only the last item (one with no blank behind it) ends at ']'.
 * The host has always split its lists that way, so "[1 2] 3" stops at the
 * item "2]" while "[1 2]xyz" is complete.
 *
 * Every byte is read through a cursor that knows how far the memory has
 * been found readable: the first byte of a page not yet checked asks the
 * check, and an unreadable page ends the text there as a zero would.
 */
#include "number_or_list.h"

#include <stdint.h>

#include "integer_syntax.h"

namespace {

struct text_cursor {
    page_readable readable;
    uintptr_t next_page;   /* the first page not yet checked: every byte from the text up to it may be read */
    bool top_checked;      /* the last page of the address space has been checked */
    bool ended;            /* next_page was found unreadable: the text ends there */
};

bool always_readable(uintptr_t)
{
    return true;
}

text_cursor cursor_at(const char* text, page_readable readable)
{
    return {readable, reinterpret_cast<uintptr_t>(text) & ~(text_page_size - 1), false, false};
}

/* The byte at p, or 0 where the readable memory has ended. The cursor never
   goes below the text's start and enters the pages in order, so each page
   is checked once, before its first byte is read. Inlined, as the plain
   reads were: it runs once or twice an item. */
__attribute__((always_inline)) inline char byte_at(text_cursor& c, const char* p)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    while (!c.top_checked && a >= c.next_page) {
        if (c.ended)
            return '\0';
        if (!c.readable(c.next_page)) {
            c.ended = true;
            return '\0';
        }
        c.next_page += text_page_size;
        c.top_checked = c.next_page == 0;
    }
    return *p;
}

/* The first c from p on, or nullptr at the end of the text. The bytes up
   to the end of a checked page are scanned without asking again. */
__attribute__((always_inline)) inline const char* find_char(text_cursor& cursor, const char* p, char c)
{
    for (;;) {
        if (byte_at(cursor, p) == '\0')   /* checks p's page first */
            return nullptr;
        const char* const page_end =
            cursor.top_checked ? nullptr : reinterpret_cast<const char*>(cursor.next_page);
        for (; p != page_end; ++p) {
            if (*p == '\0')
                return nullptr;
            if (*p == c)
                return p;
        }
        if (!page_end)
            return nullptr;   /* past the top of the address space */
    }
}

argument_outcome decode(text_cursor& cursor, const char* text, item_action action, void* context)
{
    if (byte_at(cursor, text) != '[')
        return not_a_list;
    const char* p = text + 1;
    if (byte_at(cursor, p) == ' ')
        ++p;
    for (;;) {
        const char* const blank = find_char(cursor, p, ' ');
        const char* end = blank;
        if (!blank) {
            end = find_char(cursor, p, ']');
            if (!end)
                return list_stopped;   /* no closing bracket: stop at the unterminated item */
        }
        /* the item lies below end, which was read: all of it is readable */
        int32_t value;
        if (!parse_list_item(p, static_cast<size_t>(end - p), &value))
            return list_stopped;
        action(value, context);
        if (!blank || byte_at(cursor, blank + 1) == ']')
            return list_complete;
        p = blank + 1;
    }
}

}

argument_outcome decode_list_text(const char* text, item_action action, void* context)
{
    text_cursor cursor = cursor_at(text, always_readable);
    return decode(cursor, text, action, context);
}

argument_outcome number_or_list(int32_t raw, page_readable readable, item_action action, void* context)
{
    if (raw >= -32767 && raw <= 32768) {
        action(raw, context);
        return single_number;
    }
    const uint32_t address = static_cast<uint32_t>(raw);
    if (address < lowest_text_address)
        return not_a_list;   /* 32769..65535: never mapped, never a text */
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
    text_cursor cursor = cursor_at(text, readable ? readable : always_readable);
    return decode(cursor, text, action, context);
}
