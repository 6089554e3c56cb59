/*
 * The command set that the Logo host calls in either driver library.
 *
 * The host is a Delphi program and calls the drivers with Delphi's register
 * convention: first argument in EAX, second in EDX, result in EAX (the truth
 * value of schalter in AL). On 32-bit x86 gcc produces exactly that with
 * regparm(3) on a cdecl function: no stack arguments, so nothing to pop.
 * pause is the one command with a stack argument, an 8-byte double that the
 * callee removes; it is declared stdcall with the double split into its two
 * 32-bit halves, so that not one x87 instruction ever touches the value (a
 * signalling NaN loaded into the FPU would trap in a host that runs with
 * floating-point exceptions unmasked).
 *
 * Both drivers export these twelve names, undecorated, ordinals 1 to 12 in
 * this order (see the .def files).
 */
#ifndef DRIVER_EXPORTS_H
#define DRIVER_EXPORTS_H

#include <stdint.h>

#if defined(__i386__)
#define HOST_CALL __attribute__((regparm(3)))
#define HOST_STACK_CALL __attribute__((stdcall))
#else
#define HOST_CALL
#define HOST_STACK_CALL
#endif

/* A serial exchange that got not one byte of its reply. Lies outside every
   16-bit input word and outside the analog range 0-1023. */
#define NO_REPLY 0x1FFFFu

/* The exports exist only in the Windows DLLs; natively only the constants
   above are used (and POSIX has a pause() of its own). */
#if defined(_WIN32)
#ifdef __cplusplus
extern "C" {
#endif

HOST_CALL void     vorbereitung(void);                         /* @1 */
HOST_CALL void     einschalten(int32_t number_or_list);        /* @2 */
HOST_CALL void     ausschalten(int32_t number_or_list);        /* @3 */
HOST_CALL int32_t  allesaus(void);                             /* @4 */
HOST_CALL int32_t  motor(int32_t n, int32_t direction);        /* @5 */
HOST_CALL int32_t  ausgangzustand(void);                       /* @6 */
HOST_CALL uint8_t  schalter(int32_t number_or_list);           /* @7 */
HOST_CALL int32_t  sensor(int32_t channel);                    /* @8 */
HOST_CALL int32_t  poti(int32_t channel);                      /* @9 */
HOST_STACK_CALL void pause(uint32_t tenths_lo, uint32_t tenths_hi); /* @10 */
HOST_CALL void     lpt(void);                                  /* @11 */
HOST_CALL int32_t  gib_fehler(void);                           /* @12 */

#ifdef __cplusplus
}
#endif
#endif

#endif
