/*
 * The port lock's name; see port_lock_name.h.
 */
#include "port_lock_name.h"

#include <string.h>

#include "ascii_case.h"

namespace {

const char device_prefix[] = "\\\\.\\";
const char lock_prefix[] = "Local\\comZendro.";

}

const char* port_without_device_prefix(const char* device)
{
    // sizeof counts the terminating zero; taking it off leaves the four characters that must
    // match.
    const size_t n = sizeof device_prefix - 1;
    return strncmp(device, device_prefix, n) == 0 ? device + n : device;
}

bool port_lock_name(const char* device, char* name)
{
    const char* port = port_without_device_prefix(device);
    const size_t prefix = sizeof lock_prefix - 1;
    const size_t length = strlen(port);
    // The 1 is for the terminating zero: after the 16-character prefix a port of up to 263
    // characters fits. A longer one leaves name unwritten.
    if (prefix + length + 1 > port_lock_name_size)
        return false;
    memcpy(name, lock_prefix, prefix);
    for (size_t i = 0; i < length; ++i)
        name[prefix + i] = ascii_upper(port[i]);
    name[prefix + length] = '\0';
    return true;
}
