/*
 * Probing COM ports. The port is opened and set up by the driver's own
 * port layer (9600 baud, 8N1, its time-outs), which also says why an open
 * failed, and the frames come from the driver's protocol, so a box that
 * answers here answers the driver. A
 * probe runs on the search's worker thread (search_worker_win32.cpp): an open
 * may block for seconds (a Bluetooth serial port connecting), and the
 * window must go on answering meanwhile.
 */
#include "port_search.h"

#include <windows.h>

#include "port.h"
#include "port_list.h"
#include "protocol.h"
#include "wine_detect.h"

namespace {

std::vector<std::string> serialcomm_ports()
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
    return ports;
}

/* every DOS device name; the list grows with the drives and devices of
   the PC, so the buffer grows until it holds it */
std::vector<std::string> device_name_ports()
{
    std::vector<char> buffer(16 * 1024);
    for (int attempt = 0; attempt < 6; ++attempt) {
        const DWORD n = QueryDosDeviceA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n != 0)
            return com_names_in_device_list(buffer.data(), n);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
        buffer.resize(buffer.size() * 4);
    }
    return std::vector<std::string>();
}

}

std::vector<listed_port> known_com_ports() { return merge_port_lists(serialcomm_ports(), device_name_ports()); }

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

probe_result probe_port(const std::string& port, const std::function<bool()>& cancelled)
{
    probe_result result;
    result.port = port;
    /* the device path opens COM10 and above as well */
    const std::string device = "\\\\.\\" + port;
    port_open_report report;
    const port_t handle = port_open(device.c_str(), &report);
    if (handle == no_port) {
        /* why: not there, held or forbidden, or no serial port at all; a
           port whose lock another program holds is held, as error 5 says */
        if (report.step == port_not_set_up) {
            result.set_up_failed = true;
            result.set_up_error = report.error;
            result.under_wine = running_under_wine();
        } else {
            result.open_error = report.error;
            result.lock_held = report.step == port_lock_held;
        }
        return result;
    }
    /* an open that blocked until after a cancel: close it, send nothing */
    if (cancelled && cancelled()) {
        port_close(handle);
        result.cancelled = true;
        return result;
    }
    result.master_bytes = probe(handle, frame_digital_master);
    result.both_bytes = probe(handle, frame_digital_both);
    port_close(handle);
    return result;
}
