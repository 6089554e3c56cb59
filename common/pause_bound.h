/*
 * How long a pause lasts. The host passes the wait as a double in tenths of
 * a second; the wait ends at the first turn at which more than the bound has
 * passed on the millisecond tick counter.
 *
 * Pure integer code on the double's bit pattern: a Delphi host runs with
 * invalid-operation, zero-divide and overflow exceptions unmasked, so loading
 * a NaN or converting an out-of-range value on the FPU would trap inside the
 * host. Nothing here uses a floating-point instruction.
 */
#ifndef PAUSE_BOUND_H
#define PAUSE_BOUND_H

#include <stdint.h>

/* The largest bound that still ends by time: the unsigned elapsed time can
   exceed it (0xFFFFFFFF > 0xFFFFFFFE), so the wait is not endless. */
static const uint32_t longest_pause_bound = 0xFFFFFFFEu;

/* Round the double (given as its two 32-bit halves, low first, as it lies on
   the stack) to whole tenths, halves to the even neighbour, and return the
   bound in milliseconds. Negative results, -0 and NaN wait as for 0; bounds
   beyond 32 bits are cut to longest_pause_bound. */
uint32_t pause_bound_ms(uint32_t lo, uint32_t hi);

#endif
