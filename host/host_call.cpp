/*
 * The host-like caller of the driver exports; see host_call.h.
 */
#include "host_call.h"

#include <stdio.h>
#include <string.h>

const char* const export_names[13] = {
    nullptr, "vorbereitung", "einschalten", "ausschalten", "allesaus", "motor", "ausgangzustand",
    "schalter", "sensor", "poti", "pause", "lpt", "gib_fehler",
};

namespace {

/* A crash or floating-point trap inside a driver would otherwise end in
   Wine's debugger and hang the test until its time-out; this ends the
   process at once, with the exception's code. */
LONG WINAPI report_crash(EXCEPTION_POINTERS* e)
{
    fprintf(stderr, "exception %08lX at %p inside the test program or a driver\n",
            static_cast<unsigned long>(e->ExceptionRecord->ExceptionCode), e->ExceptionRecord->ExceptionAddress);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

}

bool driver_library::load(const char* path, DWORD load_flags)
{
    unload();
    return take(load_flags ? LoadLibraryExA(path, nullptr, load_flags) : LoadLibraryA(path));
}

bool driver_library::take(HMODULE loaded)
{
    const DWORD error = GetLastError();   /* why loaded is null */
    SetUnhandledExceptionFilter(report_crash);
    unload();   /* the module held before, even when it is the same one again */
    module = loaded;
    if (!module) {
        SetLastError(error);
        return false;
    }
    for (int i = 1; i <= 12; ++i) {
        exports[i] = reinterpret_cast<void*>(GetProcAddress(module, export_names[i]));
        if (!exports[i])
            return false;
    }
    return true;
}

void driver_library::unload()
{
    if (module)
        FreeLibrary(module);
    module = nullptr;
    memset(exports, 0, sizeof exports);
}

uint32_t driver_library::run(host_call_frame& frame, const char* what)
{
    frame.control_word = control_word;
    const uint32_t result = host_call_thunk(&frame);
    contract_breach b;
    b.command = what;
    b.registers = frame.ebx_out != 0xB0B0B0B1 || frame.esi_out != 0x51515151 || frame.edi_out != 0xD1D1D1D1 ||
                  frame.ebp_out != 0xE8E8E8E8;
    b.esp_delta = frame.esp_delta;
    b.status_before = static_cast<uint16_t>(frame.sw_before);
    b.status_after = static_cast<uint16_t>(frame.sw_after);
    b.tag_before = static_cast<uint16_t>(frame.tag_before);
    b.tag_after = static_cast<uint16_t>(frame.tag_after);
    b.control_before = static_cast<uint16_t>(frame.cw_before);
    b.control_after = static_cast<uint16_t>(frame.cw_after);
    /* TOP (bits 11-13) and the tag word: the x87 stack as it was found */
    b.x87_stack = (frame.sw_after & 0x3800) != (frame.sw_before & 0x3800) || frame.tag_after != frame.tag_before;
    /* bits 0-5 and 7: no floating-point exception raised, whether masked
       or not; the tests hold the drivers to that */
    const bool flags_changed = (frame.sw_after & 0x00BF) != (frame.sw_before & 0x00BF);
    const bool control_changed = b.control_after != b.control_before;

    char text[160];
    if (b.registers) {
        snprintf(text, sizeof text, "%s: callee-saved register changed", what);
        violations.push_back(text);
    }
    if (b.esp_delta != 0) {
        snprintf(text, sizeof text, "%s: stack pointer moved by %d", what, static_cast<int>(b.esp_delta));
        violations.push_back(text);
    }
    if (b.x87_stack || flags_changed) {
        snprintf(text, sizeof text, "%s: x87 state changed, status %04X -> %04X, tags %04X -> %04X", what,
                 static_cast<unsigned>(frame.sw_before), static_cast<unsigned>(frame.sw_after),
                 static_cast<unsigned>(frame.tag_before), static_cast<unsigned>(frame.tag_after));
        violations.push_back(text);
    }
    if (control_changed) {
        snprintf(text, sizeof text, "%s: x87 control word changed, %04X -> %04X", what,
                 static_cast<unsigned>(b.control_before), static_cast<unsigned>(b.control_after));
        violations.push_back(text);
    }
    if (b.registers || b.esp_delta != 0 || b.x87_stack || flags_changed || control_changed)
        breaches.push_back(b);
    return result;
}

uint32_t driver_library::call(int ordinal, uint32_t eax, uint32_t edx)
{
    host_call_frame frame = {};
    frame.fn = exports[ordinal];
    frame.eax_in = eax;
    frame.edx_in = edx;
    return run(frame, export_names[ordinal]);
}

void driver_library::call_pause_bits(uint64_t bits)
{
    host_call_frame frame = {};
    frame.fn = exports[10];
    frame.push_double = 1;
    frame.lo = static_cast<uint32_t>(bits);
    frame.hi = static_cast<uint32_t>(bits >> 32);
    run(frame, "pause");
}

void driver_library::call_pause(double tenths)
{
    uint64_t bits;
    memcpy(&bits, &tenths, sizeof bits);
    call_pause_bits(bits);
}
