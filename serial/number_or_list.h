/*
 * The argument of einschalten, ausschalten and schalter: the host passes a
 * small number as its value and a Logo list as the address of its text,
 * e.g. "[1 2 3]". Nothing else tells the two apart, so the host keeps its
 * numbers within -32767..32768 and its texts at addresses outside that.
 *
 * A value outside the number range may still be no text at all (a stray
 * argument such as schalter 40000), so the memory it points at is read only
 * where the caller's readability check allows it: each page once, before
 * its first byte is read. The host's text is only read, never written, and
 * never read past its terminating zero. Pure code: the check is handed in.
 */
#ifndef NUMBER_OR_LIST_H
#define NUMBER_OR_LIST_H

#include <stddef.h>
#include <stdint.h>

enum argument_outcome {
    single_number,   /* the action ran once with the number itself */
    list_complete,   /* every item up to the closing ']' was acted on */
    list_stopped,    /* an item did not read; the items before it were acted on */
    not_a_list,      /* a text not starting with '[', or no readable text; nothing was acted on */
};

/* Called once per number, strictly in order: each item is acted on before
   the next one is decoded, so outputs switched by the items before a bad
   one stay switched. */
typedef void (*item_action)(int32_t value, void* context);

/* The pages the decoder asks about: the host's 4 KiB pages. */
static const uintptr_t text_page_size = 4096;

/* Whether the page starting at page may be read. Asked at most once per
   page, before the page's first byte is read. */
typedef bool (*page_readable)(uintptr_t page);

/* Below this no address is ever mapped, so no value there can be a text. */
static const uint32_t lowest_text_address = 0x10000;

/* A number in the host's range, or the address of a list text. Memory that
   the check refuses reads as a zero: a text whose readable memory ends
   before its zero ends there, and a value whose first page is unreadable is
   no list. */
argument_outcome number_or_list(int32_t raw, page_readable readable, item_action action, void* context);

/* The list part on its own, for a zero-terminated text at a known address. */
argument_outcome decode_list_text(const char* text, item_action action, void* context);

#endif
