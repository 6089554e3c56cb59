/*
 * Calling the drivers as the host does, and checking the calling contract
 * on every call. A driver_library loads comZendro.dll or usbZendro40.dll with
 * LoadLibraryA (or LoadLibraryExA with flags), finds the twelve exports by
 * name, and records any breach of the contract (a callee-saved register
 * changed, the stack pointer moved, the x87 stack, status or control word
 * changed) in violations, as text for the tests, and in breaches, as what
 * was seen, for the console to word.
 */
#ifndef HOST_CALL_H
#define HOST_CALL_H

#include <stdint.h>
#include <string>
#include <vector>

#include <windows.h>

#include "contract_breach.h"

struct host_call_frame {
    void* fn;
    uint32_t eax_in, edx_in, push_double, lo, hi;
    uint32_t eax_out, ebx_out, esi_out, edi_out, ebp_out;
    int32_t esp_delta;
    uint32_t sw_before, sw_after, tag_before, tag_after;
    uint32_t control_word;
    uint32_t cw_before, cw_after;   /* the control word in effect at the call, and after it */
};

extern "C" uint32_t host_call_thunk(host_call_frame* frame);

/* the x87 control word a Delphi-built host runs with: invalid operation,
   zero divide and overflow unmasked */
const uint16_t delphi_control_word = 0x1332;

struct driver_library {
    HMODULE module = nullptr;
    void* exports[13] = {};               /* by ordinal 1-12 */
    std::vector<std::string> violations;  /* breaches of the contract, by command */
    std::vector<contract_breach> breaches;   /* the same, as seen */
    uint16_t control_word = 0;            /* 0: the process's own */

    /* false if the load fails or an export is missing; load_flags 0:
       LoadLibraryA, as the host does, else LoadLibraryExA with them */
    bool load(const char* path, DWORD load_flags = 0);
    /* the same for a module loaded elsewhere (load_driver_dll), which it
       then owns; false for nullptr, GetLastError kept */
    bool take(HMODULE loaded);
    void unload();
    ~driver_library() { unload(); }

    uint32_t call(int ordinal, uint32_t eax = 0, uint32_t edx = 0);
    void call_pause(double tenths);
    void call_pause_bits(uint64_t bits);

    void vorbereitung() { call(1); }
    void einschalten(int32_t v) { call(2, static_cast<uint32_t>(v)); }
    void einschalten(const char* list) { call(2, address(list)); }
    void ausschalten(int32_t v) { call(3, static_cast<uint32_t>(v)); }
    void ausschalten(const char* list) { call(3, address(list)); }
    int32_t allesaus() { return static_cast<int32_t>(call(4)); }
    int32_t motor(int32_t n, int32_t d) { return static_cast<int32_t>(call(5, n, d)); }
    int32_t ausgangzustand() { return static_cast<int32_t>(call(6)); }
    /* AL only: the upper bits of EAX have no meaning */
    uint8_t schalter(int32_t v) { return static_cast<uint8_t>(call(7, static_cast<uint32_t>(v))); }
    uint8_t schalter(const char* list) { return static_cast<uint8_t>(call(7, address(list))); }
    int32_t sensor(int32_t ch) { return static_cast<int32_t>(call(8, static_cast<uint32_t>(ch))); }
    int32_t poti(int32_t ch) { return static_cast<int32_t>(call(9, static_cast<uint32_t>(ch))); }
    void pause(double tenths) { call_pause(tenths); }
    void lpt() { call(11); }
    int32_t gib_fehler() { return static_cast<int32_t>(call(12)); }

    static uint32_t address(const char* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

private:
    uint32_t run(host_call_frame& frame, const char* what);
};

extern const char* const export_names[13];

#endif
