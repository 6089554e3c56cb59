/*
 * The test build of the simulated interface: our Zendro40.DLL whose box
 * state a person (or a test) sees and changes through one INI-style file.
 * The numbering, refusals and results are the shared rules of rules.cpp;
 * this file only keeps the state in the file and traces the calls.
 * rbOpenInterfaceUSB ignores its arguments and returns the handle, or the
 * vendor's "no interface" while ZENDRO40_SIM_ABSENT is set (non-empty): an
 * unplugged box. Outputs start off when the DLL loads and keep their
 * state over close and open, as a box would while it stays powered.
 *
 * The state file: ZENDRO40_SIM_STATE, or zendro40_sim.ini next to this DLL.
 *   [inputs]  1=0 ... 8=0    edited by the person, read at every rbGetInput
 *   [analog]  0=0 1=0        edited by the person, read at every rbGetAnalog
 *                            (values outside 0-1023 are clamped)
 *   [outputs] 1..8, mask, interface   written here after every change
 * Missing input and analog keys are written as 0 at open, so the person
 * sees what there is to edit; [outputs] is also written at open and close.
 * With ZENDRO40_SIM_TRACE set, every call writes one line to stderr.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "rules.h"
#include "vendor_api.h"

namespace {

sim_box box;
char state_path[MAX_PATH];

HMODULE own_module(void)
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&own_module), &module);
    return module;
}

/* Found afresh at every use, so a changed variable takes effect at once.
   The profile functions look for a bare or relative name in the Windows
   directory, so the path is made absolute. */
const char* state_file(void)
{
    state_path[0] = '\0';
    char given[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("ZENDRO40_SIM_STATE", given, sizeof given);
    if (n > 0 && n < sizeof given) {
        if (!GetFullPathNameA(given, sizeof state_path, state_path, nullptr))
            state_path[0] = '\0';
    } else if (GetModuleFileNameA(own_module(), state_path, sizeof state_path)) {
        char* slash = strrchr(state_path, '\\');
        const char name[] = "zendro40_sim.ini";
        if (slash && (slash + 1 - state_path) + sizeof name <= sizeof state_path)
            memcpy(slash + 1, name, sizeof name);
        else
            state_path[0] = '\0';
    }
    return state_path;
}

bool env_set(const char* name)
{
    char value[8];
    return GetEnvironmentVariableA(name, value, sizeof value) > 0;
}

void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace(const char* format, ...)
{
    if (!env_set("ZENDRO40_SIM_TRACE"))
        return;
    char line[160];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0)
        return;
    size_t length = static_cast<size_t>(n) < sizeof line - 1 ? static_cast<size_t>(n) : sizeof line - 2;
    line[length++] = '\n';
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
}

/* the whole [outputs] section in one write, so a reader never sees half */
void write_outputs(void)
{
    char section[256];
    int at = 0;
    for (int n = 1; n <= sim_outputs; ++n)
        at += snprintf(section + at, sizeof section - at, "%d=%d", n, sim_direction(box, n)) + 1;
    at += snprintf(section + at, sizeof section - at, "mask=0x%04X", static_cast<unsigned>(box.mask)) + 1;
    at += snprintf(section + at, sizeof section - at, "interface=%s", box.open ? "open" : "closed") + 1;
    section[at] = '\0';
    WritePrivateProfileSectionA("outputs", section, state_file());
}

void add_missing(const char* section, const char* key)
{
    char value[16];
    if (GetPrivateProfileStringA(section, key, "", value, sizeof value, state_file()) == 0)
        WritePrivateProfileStringA(section, key, "0", state_file());
}

void offer_inputs(void)
{
    char key[4];
    for (int n = 1; n <= sim_inputs; ++n) {
        snprintf(key, sizeof key, "%d", n);
        add_missing("inputs", key);
    }
    add_missing("analog", "0");
    add_missing("analog", "1");
}

int32_t read_value(const char* section, int32_t number)
{
    char key[16];
    snprintf(key, sizeof key, "%ld", static_cast<long>(number));
    return static_cast<int32_t>(GetPrivateProfileIntA(section, key, 0, state_file()));
}

/* after a change that the rules accepted, for the person watching */
int32_t written(int32_t result)
{
    if (result == 0)
        write_outputs();
    return result;
}

}

extern "C" {

VENDOR_CALL int32_t rbOpenInterfaceUSB(int32_t first, int32_t second)
{
    const int32_t result = sim_open(box, !env_set("ZENDRO40_SIM_ABSENT"));
    if (result == sim_handle) {
        offer_inputs();
        write_outputs();
    }
    trace("zendro40_sim: rbOpenInterfaceUSB(%ld, %ld) = 0x%08lX", static_cast<long>(first),
          static_cast<long>(second), static_cast<unsigned long>(result));
    return result;
}

VENDOR_CALL int32_t rbCloseInterface(int32_t handle)
{
    const int32_t result = written(sim_close(box, handle));
    trace("zendro40_sim: rbCloseInterface(0x%08lX) = %ld", static_cast<unsigned long>(handle),
          static_cast<long>(result));
    return result;
}

VENDOR_CALL int32_t rbSetMotor(int32_t handle, int32_t n, int32_t direction)
{
    const int32_t result = written(sim_set_motor(box, handle, n, direction));
    trace("zendro40_sim: rbSetMotor(0x%08lX, %ld, %ld) = %ld", static_cast<unsigned long>(handle),
          static_cast<long>(n), static_cast<long>(direction), static_cast<long>(result));
    return result;
}

VENDOR_CALL int32_t rbSetLamp(int32_t handle, int32_t n, int32_t state)
{
    const int32_t result = written(sim_set_lamp(box, handle, n, state));
    trace("zendro40_sim: rbSetLamp(0x%08lX, %ld, %ld) = %ld", static_cast<unsigned long>(handle),
          static_cast<long>(n), static_cast<long>(state), static_cast<long>(result));
    return result;
}

VENDOR_CALL int32_t rbSetMotors(int32_t handle, int32_t mask)
{
    const int32_t result = written(sim_set_motors(box, handle, mask));
    trace("zendro40_sim: rbSetMotors(0x%08lX, 0x%04lX) = %ld", static_cast<unsigned long>(handle),
          static_cast<unsigned long>(mask), static_cast<long>(result));
    return result;
}

VENDOR_CALL int32_t rbGetMotors(int32_t handle)
{
    const int32_t result = sim_get_motors(box, handle);
    trace("zendro40_sim: rbGetMotors(0x%08lX) = 0x%04lX", static_cast<unsigned long>(handle),
          static_cast<unsigned long>(result));
    return result;
}

VENDOR_CALL int32_t rbGetInput(int32_t handle, int32_t n)
{
    /* the person's switch, as the file has it now */
    if (n >= 1 && n <= sim_inputs)
        sim_set_switch(box, n, read_value("inputs", n) != 0);
    const int32_t result = sim_get_input(box, handle, n);
    trace("zendro40_sim: rbGetInput(0x%08lX, %ld) = %ld", static_cast<unsigned long>(handle),
          static_cast<long>(n), static_cast<long>(result));
    return result;
}

VENDOR_CALL int32_t rbGetAnalog(int32_t handle, int32_t channel)
{
    if (channel == 0 || channel == 1)
        sim_set_knob(box, channel, read_value("analog", channel));
    const int32_t result = sim_get_analog(box, handle, channel);
    trace("zendro40_sim: rbGetAnalog(0x%08lX, %ld) = %ld", static_cast<unsigned long>(handle),
          static_cast<long>(channel), static_cast<long>(result));
    return result;
}

}
