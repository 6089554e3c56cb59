/*
 * What one driver call broke of the host's calling contract, as the
 * register thunk saw it: the registers the host keeps (EBX, ESI, EDI,
 * EBP), the stack pointer, the x87 register stack (TOP and tag word), the
 * x87 control word, and the exception flags of the x87 status word. A flag
 * is sticky: floating-point operations set it, and it stays set. Whether
 * it does harm depends on the host's control word: an exception the host
 * masks (inexact, 0x20, under the host's 0x1332) is only noted, one it
 * leaves unmasked (invalid operation, zero divide, overflow) traps at the
 * host's next floating-point instruction. Pure code, so that what the
 * console makes of a breach is tested natively.
 */
#ifndef CONTRACT_BREACH_H
#define CONTRACT_BREACH_H

#include <stdint.h>

#include <string>

struct contract_breach {
    std::string command;                /* the export that was called */
    bool registers = false;             /* EBX, ESI, EDI or EBP not as they were */
    int32_t esp_delta = 0;              /* how far the stack pointer moved */
    bool x87_stack = false;             /* TOP or the tag word changed */
    uint16_t status_before = 0, status_after = 0;
    uint16_t tag_before = 0, tag_after = 0;
    uint16_t control_before = 0, control_after = 0;   /* in effect at the call, and after it */
};

/* the exception flags (bits 0-5 of the status word) */
const uint16_t x87_exception_flags = 0x3F;
const uint16_t x87_invalid_operation = 0x01;
const uint16_t x87_zero_divide = 0x04;
const uint16_t x87_overflow = 0x08;

/* the exception flags the call set that were clear before it */
inline uint16_t raised_flags(const contract_breach& b)
{
    return static_cast<uint16_t>(b.status_after & ~b.status_before & x87_exception_flags);
}

/* of flags, those whose exception control_word leaves unmasked (a mask
   bit of the control word is set when its exception is masked) */
inline uint16_t unmasked_flags(uint16_t flags, uint16_t control_word)
{
    return static_cast<uint16_t>(flags & ~control_word & x87_exception_flags);
}

#endif
