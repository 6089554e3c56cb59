/*
 * Reaching the recording stand-in from a test; see recording_double.h.
 */
#include "recording_double.h"

namespace {

// Indexed by vendor_call::function, so the order must follow the call_ constants from call_open to
// call_get_analog.
const char* const function_names[] = {
    "?", "rbOpenInterfaceUSB", "rbCloseInterface", "rbSetLamp", "rbSetMotor",
    "rbSetMotors", "rbGetMotors", "rbGetInput", "rbGetAnalog",
};

template <typename T>
bool find(HMODULE module, const char* name, T& fn)
{
    fn = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return fn != nullptr;
}

}

// GoogleTest prints calls through this when a comparison fails: a lamp call with handle 0x22 reads
// rbSetLamp(0x22, 0x3, 0x1), and an argument of -7 shows as 0xfffffff9.
std::ostream& operator<<(std::ostream& out, const vendor_call& call)
{
    const bool known = call.function >= call_open && call.function <= call_get_analog;
    out << (known ? function_names[call.function] : "?") << "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        out << (i ? ", " : "") << "0x" << std::hex << static_cast<uint32_t>(call.args[i]) << std::dec;
    return out << ")";
}

bool recording_double::attach()
{
    release();
    // Only a module already in the process will do: LoadLibraryA alone could bring in a copy that
    // the driver never bound. The load below then just adds a reference to it.
    if (!GetModuleHandleA("Zendro40.DLL"))
        return false;
    module = LoadLibraryA("Zendro40.DLL");
    return module && find(module, "double_reset", reset) && find(module, "double_set_result", set_result) &&
           find(module, "double_call_count", call_count) && find(module, "double_get_call", get_call);
}

// The function pointers keep their old addresses, so attach must succeed again before they are
// used.
void recording_double::release()
{
    if (module)
        FreeLibrary(module);
    module = nullptr;
}

call_list recording_double::calls_since(int32_t first) const
{
    call_list list;
    const int32_t count = call_count();
    for (int32_t i = first; i < count; ++i) {
        int32_t function = 0;
        int32_t args[3] = {};
        const int32_t n = get_call(i, &function, args);
        // A negative count means the record has no such call, and the list ends there.
        if (n < 0)
            break;
        list.push_back(vendor_call{function, std::vector<int32_t>(args, args + n)});
    }
    return list;
}

void usb_driver_test::SetUp()
{
    ASSERT_TRUE(driver.load("usbZendro40.dll")) << "error " << GetLastError();
    ASSERT_TRUE(vendor.attach()) << "the recording Zendro40.DLL is not the one bound";
    // Copied before the reset, which leaves a test with only the calls it causes itself.
    calls_at_load = vendor.calls();
    vendor.reset();
}

void usb_driver_test::TearDown()
{
    driver.unload();
    vendor.release();
    // Read after the unload, so that a breach noted during it can count too.
    for (const std::string& v : driver.violations)
        ADD_FAILURE() << v;
}
