/*
 * The bit layout of outputs and inputs. Motor n (1-8) owns two adjacent bits
 * of the output word: bit 2(n-1) for direction 1, the bit above for
 * direction 2, both clear for off. Motors 1-4 are the master box (low byte),
 * 5-8 the slave box (high byte). Input n (1-16) is bit n-1 of the input word.
 * Pure code.
 */
#ifndef OUTPUT_BITS_H
#define OUTPUT_BITS_H

#include <stdint.h>

extern const uint32_t keep_masks[9];    /* index 1-8 */
extern const uint32_t dir1_bits[9];
extern const uint32_t dir2_bits[9];
extern const uint32_t input_masks[17];  /* index 1-16 */

/* The output word after motor n is set to direction. Any direction other
   than 0, 1 or 2 is the stop-all: every output of both boxes goes off.
   A motor number outside 1-8 has no bits, so the word stays as it was. */
uint32_t apply_motor(uint32_t output_word, int32_t n, int32_t direction);

/* Whether input n reads closed in a digital reply. A reply that never came
   (NO_REPLY has bits 0-16 set) must not read as sixteen closed switches, and
   an input number outside 1-16 has no bit: both read open. */
bool input_closed(uint32_t reply, int32_t n);

#endif
