/*
 * Whether a page of the host's process may be read: the Win32 side of the
 * number-or-list decoding, so that a stray argument such as schalter 40000
 * reads no memory that is not there (readable_memory_win32.cpp).
 */
#ifndef READABLE_MEMORY_H
#define READABLE_MEMORY_H

#include <stdint.h>

/* True when the page at page is committed with a readable protection and
   is neither a guard page nor inaccessible. Allocates nothing. */
bool host_page_readable(uintptr_t page);

#endif
