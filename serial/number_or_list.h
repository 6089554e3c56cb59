/*
 * The argument of einschalten, ausschalten and schalter: the host passes a
 * small number as its value and a Logo list as the address of its text,
 * e.g. "[1 2 3]". Nothing else tells the two apart, so the host keeps its
 * numbers within -32767..32768 and its texts at addresses outside that.
 *
 * The host's text is only read, never written, and never read past its
 * terminating zero. Pure code.
 */
#ifndef NUMBER_OR_LIST_H
#define NUMBER_OR_LIST_H

#include <stdint.h>

enum argument_outcome {
    single_number,   /* the action ran once with the number itself */
    list_complete,   /* every item up to the closing ']' was acted on */
    list_stopped,    /* an item did not read; the items before it were acted on */
    not_a_list,      /* a text not starting with '['; nothing was acted on */
};

/* Called once per number, strictly in order: each item is acted on before
   the next one is looked at, so outputs switched by the items before a bad
   one stay switched. */
typedef void (*item_action)(int32_t value, void* context);

argument_outcome number_or_list(int32_t raw, item_action action, void* context);

/* The list part on its own, for a text at a known address. */
argument_outcome decode_list_text(const char* text, item_action action, void* context);

#endif
