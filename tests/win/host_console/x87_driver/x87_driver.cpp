/*
 * A driver of the console's tests that leaves x87 exception flags behind,
 * as a driver's floating-point code (or a message box drawn on a real
 * display) can: motor does a division whose result is inexact, which the
 * host's control word masks, and sensor leaves the zero-divide flag set,
 * which the host's control word leaves unmasked. The flag is put into the
 * status word directly, not by a division, so that no further x87
 * instruction inside this driver traps on it: it is the host's next one
 * that would. Every other command does nothing.
 */
#include <stdint.h>

#include "driver_exports.h"

extern "C" HOST_CALL void vorbereitung(void) {}
extern "C" HOST_CALL void einschalten(int32_t) {}
extern "C" HOST_CALL void ausschalten(int32_t) {}
extern "C" HOST_CALL int32_t allesaus(void) { return 0; }

/* one third: inexact, so the precision flag (0x20) is set */
extern "C" HOST_CALL int32_t motor(int32_t n, int32_t)
{
    volatile double one = 1.0, three = 3.0;
    volatile double third = one / three;
    return n + static_cast<int32_t>(third);
}

extern "C" HOST_CALL int32_t ausgangzustand(void) { return 0; }
extern "C" HOST_CALL uint8_t schalter(int32_t) { return 0; }

/* the zero-divide flag (0x04) and the error summary (0x80), as a division
   by zero under an unmasked zero divide leaves them */
extern "C" HOST_CALL int32_t sensor(int32_t)
{
    uint8_t environment[28];
    __asm__ volatile("fnstenv %0\n\t"
                     "orw $0x0084, 4+%0\n\t"
                     "fldenv %0"
                     : "+m"(environment));
    return 0;
}

extern "C" HOST_CALL int32_t poti(int32_t) { return 0; }
extern "C" HOST_STACK_CALL void pause(uint32_t, uint32_t) {}
extern "C" HOST_CALL void lpt(void) {}
extern "C" HOST_CALL int32_t gib_fehler(void) { return 0; }
