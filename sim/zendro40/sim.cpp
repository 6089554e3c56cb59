/*
 * A simulated USB interface behind the vendor's eight functions, so that
 * the driver (and a host on top of it) can be tried without the box. It
 * models one interface with 8 outputs, 8 digital inputs and two analog
 * channels, and shows its state to a person through one INI-style file.
 *
 * Numbering and values:
 *   handle      0x00004001 while open; every other handle is refused
 *   outputs     1-8; a motor is an output pair of the box, so output n and
 *               motor n are the same thing
 *   directions  0 off, 1 left, 2 right; rbSetLamp state non-zero = 1, 0 = 0
 *   mask        rbSetMotors / rbGetMotors: two bits per motor, motor n owns
 *               bit 2(n-1) for left and the bit above it for right; a pair
 *               with both bits set, or a bit above 15, is refused
 *   inputs      1-8, rbGetInput gives 1 closed, 0 open (also for any other
 *               number, or a refused handle)
 *   analog      channels 0 and 1, values 0-1023 (file values are clamped)
 * Results: setters return 0, or -1 when refused (unknown handle, number or
 * direction out of range; nothing changes then). rbGetMotors returns the
 * mask, rbGetAnalog the value, both -1 for a refused handle or channel.
 * rbOpenInterfaceUSB ignores its arguments and returns the handle, or
 * 0xE0000001 (no interface) while ZENDRO40_SIM_ABSENT is set (non-empty):
 * an unplugged box. Outputs start off when the DLL loads and keep their
 * state over close and open, as a box would while it stays powered.
 *
 * The state file: ZENDRO40_SIM_STATE, or zendro40_sim.ini next to this DLL.
 *   [inputs]  1=0 ... 8=0    edited by the person, read at every rbGetInput
 *   [analog]  0=0 1=0        edited by the person, read at every rbGetAnalog
 *   [outputs] 1..8, mask, interface   written here after every change
 * Missing input and analog keys are written as 0 at open, so the person
 * sees what there is to edit; [outputs] is also written at open and close.
 * With ZENDRO40_SIM_TRACE set, every call writes one line to stderr.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "vendor_api.h"

namespace {

const int32_t sim_handle = 0x00004001;
const int output_count = 8;
const int input_count = 8;
const int32_t analog_max = 1023;
const int32_t refused = -1;

bool interface_open;
int32_t motor_mask;          /* two bits per motor, as rbGetMotors reports it */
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

int direction_of(int n)
{
    return (motor_mask >> (2 * (n - 1))) & 3;
}

/* both bits of a pair would drive a motor both ways at once */
bool valid_mask(int32_t mask)
{
    if (mask & ~0xFFFF)
        return false;
    for (int n = 1; n <= output_count; ++n)
        if (((mask >> (2 * (n - 1))) & 3) == 3)
            return false;
    return true;
}

/* the whole [outputs] section in one write, so a reader never sees half */
void write_outputs(void)
{
    char section[256];
    int at = 0;
    for (int n = 1; n <= output_count; ++n)
        at += snprintf(section + at, sizeof section - at, "%d=%d", n, direction_of(n)) + 1;
    at += snprintf(section + at, sizeof section - at, "mask=0x%04X", static_cast<unsigned>(motor_mask)) + 1;
    at += snprintf(section + at, sizeof section - at, "interface=%s", interface_open ? "open" : "closed") + 1;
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
    for (int n = 1; n <= input_count; ++n) {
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

bool accepted(int32_t handle)
{
    return interface_open && handle == sim_handle;
}

int32_t set_mask(int32_t mask)
{
    motor_mask = mask;
    write_outputs();
    return 0;
}

}

extern "C" {

VENDOR_CALL int32_t rbOpenInterfaceUSB(int32_t first, int32_t second)
{
    int32_t result = open_failed;
    if (!env_set("ZENDRO40_SIM_ABSENT")) {
        interface_open = true;
        offer_inputs();
        write_outputs();
        result = sim_handle;
    }
    trace("zendro40_sim: rbOpenInterfaceUSB(%ld, %ld) = 0x%08lX", static_cast<long>(first),
          static_cast<long>(second), static_cast<unsigned long>(result));
    return result;
}

VENDOR_CALL int32_t rbCloseInterface(int32_t handle)
{
    int32_t result = refused;
    if (accepted(handle)) {
        interface_open = false;
        write_outputs();
        result = 0;
    }
    trace("zendro40_sim: rbCloseInterface(0x%08lX) = %ld", static_cast<unsigned long>(handle),
          static_cast<long>(result));
    return result;
}

VENDOR_CALL int32_t rbSetMotor(int32_t handle, int32_t n, int32_t direction)
{
    int32_t result = refused;
    if (accepted(handle) && n >= 1 && n <= output_count && direction >= 0 && direction <= 2) {
        const int shift = 2 * (n - 1);
        result = set_mask((motor_mask & ~(3 << shift)) | (direction << shift));
    }
    trace("zendro40_sim: rbSetMotor(0x%08lX, %ld, %ld) = %ld", static_cast<unsigned long>(handle),
          static_cast<long>(n), static_cast<long>(direction), static_cast<long>(result));
    return result;
}

VENDOR_CALL int32_t rbSetLamp(int32_t handle, int32_t n, int32_t state)
{
    int32_t result = refused;
    if (accepted(handle) && n >= 1 && n <= output_count) {
        const int shift = 2 * (n - 1);
        result = set_mask((motor_mask & ~(3 << shift)) | ((state != 0 ? 1 : 0) << shift));
    }
    trace("zendro40_sim: rbSetLamp(0x%08lX, %ld, %ld) = %ld", static_cast<unsigned long>(handle),
          static_cast<long>(n), static_cast<long>(state), static_cast<long>(result));
    return result;
}

VENDOR_CALL int32_t rbSetMotors(int32_t handle, int32_t mask)
{
    int32_t result = refused;
    if (accepted(handle) && valid_mask(mask))
        result = set_mask(mask);
    trace("zendro40_sim: rbSetMotors(0x%08lX, 0x%04lX) = %ld", static_cast<unsigned long>(handle),
          static_cast<unsigned long>(mask), static_cast<long>(result));
    return result;
}

VENDOR_CALL int32_t rbGetMotors(int32_t handle)
{
    const int32_t result = accepted(handle) ? motor_mask : refused;
    trace("zendro40_sim: rbGetMotors(0x%08lX) = 0x%04lX", static_cast<unsigned long>(handle),
          static_cast<unsigned long>(result));
    return result;
}

VENDOR_CALL int32_t rbGetInput(int32_t handle, int32_t n)
{
    int32_t result = 0;
    if (accepted(handle) && n >= 1 && n <= input_count)
        result = read_value("inputs", n) != 0 ? 1 : 0;
    trace("zendro40_sim: rbGetInput(0x%08lX, %ld) = %ld", static_cast<unsigned long>(handle),
          static_cast<long>(n), static_cast<long>(result));
    return result;
}

VENDOR_CALL int32_t rbGetAnalog(int32_t handle, int32_t channel)
{
    int32_t result = refused;
    if (accepted(handle) && (channel == 0 || channel == 1)) {
        result = read_value("analog", channel);
        if (result < 0)
            result = 0;
        if (result > analog_max)
            result = analog_max;
    }
    trace("zendro40_sim: rbGetAnalog(0x%08lX, %ld) = %ld", static_cast<unsigned long>(handle),
          static_cast<long>(channel), static_cast<long>(result));
    return result;
}

}
