/*
 * Port settings against the port model. The input up to its first zero is
 * the setting. The driver's name and device must match the model, hold
 * their zero within their buffers, and leave every byte behind it alone.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "port_model.h"
#include "port_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string setting(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const model_port expected = model_port_setting(setting);

    /* a byte of margin behind each buffer, to see any write past it */
    char name[port_name_size + 1];
    char device[port_device_size + 1];
    memset(name, '#', sizeof name);
    memset(device, '#', sizeof device);
    choose_port(setting.c_str(), name, device);
    if (name[port_name_size] != '#' || device[port_device_size] != '#' ||
        !memchr(name, '\0', port_name_size) || !memchr(device, '\0', port_device_size)) {
        fprintf(stderr, "port name: written past a buffer for \"%s\"\n", setting.c_str());
        abort();
    }
    if (expected.name != name || expected.device != device) {
        fprintf(stderr, "port name: \"%s\" gives %s / %s, model %s / %s\n", setting.c_str(), name, device,
                expected.name.c_str(), expected.device.c_str());
        abort();
    }
    return 0;
}
