/*
 * Probing COM ports. The port is opened and set up by the driver's own
 * port code (9600 baud, 8N1, its time-outs), and the frames come from the
 * driver's protocol, so a box that answers here answers the driver.
 */
#include "port_search.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "port.h"
#include "protocol.h"

std::vector<std::string> known_com_ports()
{
    std::vector<std::string> ports;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD i = 0;; ++i) {
        char name[256], data[256];
        DWORD name_size = sizeof name, data_size = sizeof data - 1, type = 0;
        const LONG r = RegEnumValueA(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data), &data_size);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS || type != REG_SZ)
            continue;
        data[data_size] = '\0';
        ports.emplace_back(data);
    }
    RegCloseKey(key);
    auto number = [](const std::string& p) { return p.size() > 3 ? std::atoi(p.c_str() + 3) : 0; };
    std::sort(ports.begin(), ports.end(), [&](const std::string& a, const std::string& b) {
        return number(a) != number(b) ? number(a) < number(b) : a < b;
    });
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

namespace {

size_t probe(port_t port, frame_kind kind)
{
    uint8_t request[longest_request], reply[longest_reply];
    const size_t size = build_request(kind, 0, 0, request);   /* output word 0: everything off */
    port_drop_input(port);
    if (port_write(port, request, size) == port_failed)
        return 0;
    size_t count = 0;
    port_read(port, reply, reply_length(kind), &count);
    return count;
}

}

probe_result probe_port(const std::string& port)
{
    probe_result result;
    result.port = port;
    /* the device path opens COM10 and above as well */
    const std::string device = "\\\\.\\" + port;
    const port_t handle = port_open(device.c_str());
    if (handle == no_port) {
        /* learn why: not there, held or forbidden, or no serial port at all */
        HANDLE h = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            result.open_error = GetLastError();
            if (result.open_error == 0)
                result.open_error = ERROR_GEN_FAILURE;
        } else {
            CloseHandle(h);
            result.set_up_failed = true;
        }
        return result;
    }
    result.master_bytes = probe(handle, frame_digital_master);
    result.both_bytes = probe(handle, frame_digital_both);
    port_close(handle);
    return result;
}
