/*
 * What the Windows bench programs share: a fine clock, medians over many
 * batches, the rows of the table (figure_rows.h), and the serial driver
 * loaded and prepared against the simulated box with the port handle it
 * opened in hand, so that a raw loop can run on exactly the same handle,
 * line settings and time-outs.
 *
 * The machines these run on are shared and noisy: every figure is a median
 * of many batches, never one run, and nothing here fails on a slow figure.
 */
#ifndef BENCH_SUPPORT_H
#define BENCH_SUPPORT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include <windows.h>

#include "driver_exports.h"
#include "figure_rows.h"

/* milliseconds on the performance counter */
double clock_ms();

struct summary {
    double median = 0, min = 0, max = 0;
    size_t count = 0;
};
summary summarise(std::vector<double> values);

/* the value below which the given share (0-1) of the values lie */
double percentile(std::vector<double> values, double share);

/* The four frames of the serial line with the driver's output word at 0,
   as the driver sends them after vorbereitung. */
struct frame_case {
    const char* name;           /* "digital master", ... */
    bool slave;
    bool analog;
    uint8_t request[3];
    size_t request_size;
    size_t reply_size;
    double read_bound_ms;       /* 30 ms + 4 ms a byte asked for */
};
extern const frame_case frame_cases[4];

/* Bytes on a 9600 baud line, 10 bits a byte (start, 8 data, stop). */
double wire_ms(size_t bytes);

/* the exports as the host calls them: register convention, and pause's
   double pushed as two halves for the callee to remove */
typedef void (HOST_CALL* vorbereitung_fn)(void);
typedef uint8_t (HOST_CALL* schalter_fn)(int32_t);
typedef int32_t (HOST_CALL* sensor_fn)(int32_t);
typedef void (HOST_STACK_CALL* pause_fn)(uint32_t, uint32_t);

void call_pause(pause_fn fn, double tenths);

/* an export by name, as the type it has (GetProcAddress knows none) */
template <typename function>
function export_of(HMODULE module, const char* name)
{
    return reinterpret_cast<function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

/* comZendro.dll as the host has it: loaded, prepared on COM5 against the
   simulated box (with or without its slave box), its success message
   caught and closed. */
struct serial_driver {
    HMODULE module = nullptr;
    vorbereitung_fn vorbereitung = nullptr;
    schalter_fn schalter = nullptr;
    sensor_fn sensor = nullptr;
    pause_fn pause = nullptr;
    HANDLE port = INVALID_HANDLE_VALUE;   /* the handle vorbereitung opened */
    /* if set, runs on the freshly loaded module before its vorbereitung,
       e.g. to patch one of its imports */
    void (*before_vorbereitung)(HMODULE) = nullptr;

    /* false, with the reason on stderr, if anything is not as expected */
    bool prepare(bool slave);
    void unload();
    ~serial_driver() { unload(); }

    /* one exchange of the driver's own for the given frame */
    uint32_t exchange(const frame_case& frame) const;
};

/* The raw loop: the same steps as the driver's exchange, on its handle. */
size_t raw_exchange(HANDLE port, const frame_case& frame, uint8_t* reply, bool purge);

#endif
