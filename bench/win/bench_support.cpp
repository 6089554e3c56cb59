/*
 * The shared pieces of the Windows bench programs; see bench_support.h.
 */
#include "bench_support.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "host_setup.h"
#include "message_catcher.h"
#include "port_watch.h"
#include "sim_client.h"

double clock_ms()
{
    static LARGE_INTEGER frequency;
    // The counter frequency is fixed while the system runs, so the first call fetches it and later
    // calls reuse it.
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Converting to double before scaling keeps fractions of a millisecond: 25,000 ticks at
    // 10,000,000 per second give 2.5.
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Takes its own copy, so sorting leaves the caller's order alone. An empty input returns count 0
// with the other fields at 0.
summary summarise(std::vector<double> values)
{
    summary s;
    s.count = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the two middle values: 1, 2, 4, 10 gives 3.
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.min = values.front();
    s.max = values.back();
    return s;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: share 0.9 of 5 values gives 3.6 + 0.5, cut to index 4. A share above 1 could
    // index past the end.
    const size_t at = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

// Without the slave only the first two request bytes are sent; request_size leaves out the third.
const frame_case frame_cases[4] = {
    {"digital master", false, false, {0xC1, 0x00, 0x00}, 2, 1, 34},
    {"digital master+slave", true, false, {0xC2, 0x00, 0x00}, 3, 2, 38},
    {"analog master", false, true, {0xC5, 0x00, 0x00}, 2, 3, 42},
    {"analog master+slave", true, true, {0xC6, 0x00, 0x00}, 3, 4, 46},
};

double wire_ms(size_t bytes)
{
    return static_cast<double>(bytes) * 10.0 * 1000.0 / 9600.0;
}

void call_pause(pause_fn fn, double tenths)
{
    uint64_t bits;
    // Copies the bit pattern instead of converting the value: 1.0 becomes low half 0 and high half
    // 0x3FF00000.
    memcpy(&bits, &tenths, sizeof bits);
    fn(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

namespace {

const char success_start[] = "Treiber f\xFCr das serielle";

}

// The steps depend on their order: simulator mode and port choice come before loading, and the
// watch and optional hook before vorbereitung runs. After a failure the module may stay loaded
// until unload, which the destructor also calls.
bool serial_driver::prepare(bool slave)
{
    unload();
    if (!sim_slave(slave)) {
        fprintf(stderr, "box simulator: slave %s refused\n", slave ? "on" : "off");
        return false;
    }
    use_port("COM5", slave ? "2" : "1");
    module = LoadLibraryA("comZendro.dll");
    if (!module) {
        fprintf(stderr, "LoadLibrary comZendro.dll: error %lu\n", GetLastError());
        return false;
    }
    vorbereitung = export_of<vorbereitung_fn>(module, "vorbereitung");
    schalter = export_of<schalter_fn>(module, "schalter");
    sensor = export_of<sensor_fn>(module, "sensor");
    pause = export_of<pause_fn>(module, "pause");
    if (!vorbereitung || !schalter || !sensor || !pause) {
        fprintf(stderr, "comZendro.dll lacks an export\n");
        return false;
    }

    /* the port watch hands over the handle the driver opens, its only file */
    port_watch_reset();
    // Must be in place before vorbereitung, or the handle it opens would go unseen.
    if (!watch_ports(module)) {
        fprintf(stderr, "comZendro.dll does not import CreateFileA\n");
        return false;
    }
    if (before_vorbereitung)
        before_vorbereitung(module);
    {
        // The block ends the catcher's life right after the message check, on the failure path
        // too.
        message_catcher boxes;
        vorbereitung();
        if (boxes.messages.size() != 1 ||
            boxes.messages[0].text.compare(0, strlen(success_start), success_start) != 0) {
            fprintf(stderr, "vorbereitung did not report success (%u messages)\n",
                    static_cast<unsigned>(boxes.messages.size()));
            return false;
        }
    }
    // If several opens were recorded, the latest one counts.
    port = port_opens().empty() ? INVALID_HANDLE_VALUE : port_opens().back().handle;
    if (port == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "no port handle seen\n");
        return false;
    }

    COMMTIMEOUTS t = {};
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    // Both queries fail on a handle that is not a communications device, so this also proves the
    // right kind of handle was caught.
    if (!GetCommTimeouts(port, &t) || !GetCommState(port, &dcb)) {
        fprintf(stderr, "the driver's port handle has no line settings\n");
        return false;
    }
    printf("  port handle %p: %lu baud, %u data bits, time-outs %lu/%lu/%lu/%lu/%lu\n", port, dcb.BaudRate,
           dcb.ByteSize, t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
           t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant);
    sim_clear();
    return true;
}

// Can be called repeatedly. The port handle is only forgotten here, not closed, and the export
// pointers must not be called until another prepare succeeds.
void serial_driver::unload()
{
    if (module)
        FreeLibrary(module);
    module = nullptr;
    port = INVALID_HANDLE_VALUE;
}

uint32_t serial_driver::exchange(const frame_case& frame) const
{
    /* schalter 1 is one digital exchange, sensor 0 one analog exchange */
    if (frame.analog)
        return static_cast<uint32_t>(sensor(0));
    return schalter(1);
}

size_t raw_exchange(HANDLE port, const frame_case& frame, uint8_t* reply, bool purge)
{
    // Discards leftover input, so a late byte from an earlier exchange is not counted as part of
    // this reply.
    if (purge)
        PurgeComm(port, PURGE_RXCLEAR);
    DWORD written = 0;
    WriteFile(port, frame.request, static_cast<DWORD>(frame.request_size), &written, nullptr);
    DWORD read = 0;
    if (!ReadFile(port, reply, static_cast<DWORD>(frame.reply_size), &read, nullptr))
        return 0;
    // A time-out can still succeed with fewer bytes, so callers compare the count with reply_size.
    return read;
}

