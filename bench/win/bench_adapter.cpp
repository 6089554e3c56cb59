/*
 * Replies through a USB-serial adapter: the box simulator started with
 * --adapter (tests/win/wine_run.sh with BOX_SIM_OPTIONS=--adapter) paces
 * each reply at 9600 baud and then hands its bytes on only at the ticks of
 * a 16 ms latency clock, as common adapter chips do. A reply that straddles
 * a tick reaches the driver in two bursts 16 ms apart.
 *
 * For each of the four frames: the share of exchanges that end in no
 * reply, with the driver's gap time-out of 20 ms and with the 5 ms it had
 * before (set by patching the driver's import of SetCommTimeouts). The
 * exchanges are spaced by a pseudo-random few milliseconds so that they
 * meet the adapter's clock at every phase.
 *
 * Wine honours the gap time-out only roughly; the figures show the effect,
 * they do not measure Windows.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "bench_support.h"
#include "import_patch.h"
#include "sim_client.h"

namespace {

int exchanges = 200;

BOOL (WINAPI* real_set_timeouts)(HANDLE, LPCOMMTIMEOUTS);
DWORD gap_ms;   /* the ReadIntervalTimeout the driver gets */

BOOL WINAPI set_timeouts_with_gap(HANDLE h, LPCOMMTIMEOUTS t)
{
    COMMTIMEOUTS changed = *t;
    changed.ReadIntervalTimeout = gap_ms;
    return real_set_timeouts(h, &changed);
}

void patch_gap(HMODULE module)
{
    real_set_timeouts = reinterpret_cast<decltype(real_set_timeouts)>(
        patch_import(module, "KERNEL32.dll", "SetCommTimeouts", reinterpret_cast<void*>(set_timeouts_with_gap)));
}

/* the share (percent) of exchanges of the frame that got no reply */
double no_reply_share(const serial_driver& driver, const frame_case& frame, unsigned seed)
{
    const uint32_t none = frame.analog ? 32767u : 0xFFFFFFFFu;
    int lost = 0;
    for (int i = 0; i < exchanges; ++i) {
        seed = seed * 1103515245u + 12345u;
        Sleep((seed >> 16) % 17);   /* a new phase against the adapter's clock */
        /* schalter gives 0 for no reply and for an open input alike: the
           box reads every input closed, so 0 is no reply */
        const uint32_t got = frame.analog ? static_cast<uint32_t>(driver.sensor(0)) : driver.schalter(1);
        if (frame.analog ? got == none : got == 0)
            ++lost;
    }
    return 100.0 * lost / exchanges;
}

}

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2)
        if (strcmp(argv[i], "--exchanges") == 0)
            exchanges = atoi(argv[i + 1]);
    if (!sim_open("COM6") || !sim_reset() || !sim_inputs(0xFFFF) || !sim_analog(0, 500)) {
        fprintf(stderr, "box simulator not reachable on COM6\n");
        return 1;
    }
    int status = 0;
    for (const frame_case& f : frame_cases) {
        std::string share[2];
        const DWORD gaps[2] = {5, 20};
        for (int g = 0; g < 2; ++g) {
            gap_ms = gaps[g];
            serial_driver driver;
            driver.before_vorbereitung = patch_gap;
            /* the probe is an exchange like any other: with the short gap
               its reply may be cut too, and the start fails */
            int attempts = 0;
            bool started = false;
            while (!started && attempts < 10) {
                ++attempts;
                started = driver.prepare(f.slave);
            }
            if (!started) {
                fprintf(stderr, "adapter bench: driver not prepared in %d attempts (%s)\n", attempts, f.name);
                share[g] = "not measured";
                status = 1;
                continue;
            }
            const double lost = no_reply_share(driver, f, 12345u + g);
            share[g] = format("%.1f %%", lost);
            printf("  %-22s gap %2lu ms: %.1f %% of %d exchanges got no reply (started at attempt %d)\n", f.name,
                   gaps[g], lost, exchanges, attempts);
        }
        result_row(format("replies through a USB-serial adapter, %s: no reply, gap time-out 5 ms / 20 ms", f.name),
                   share[0] + " / " + share[1], "-", "-");
    }
    sim_close();
    return status;
}
