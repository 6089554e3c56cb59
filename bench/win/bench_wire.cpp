/*
 * How close the driver comes to the line's own pace. Runs against the box
 * simulator started with --pace (tests/win/wine_run.sh with BOX_SIM_OPTIONS=--pace), which holds
 * each reply back by the request's time on a 9600 baud wire and then sends
 * one byte every 10 bit times, as a real box on a real cable would.
 *
 * For each of the four frames: exchanges per second through the driver
 * (schalter 1 or sensor 0), the same for a raw loop on the driver's own
 * handle, and the physical limit, one exchange per (request + reply) bytes
 * at 10 bits a byte. Batches of driver and raw loop take turns.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bench_support.h"
#include "sim_client.h"

namespace {

int batches = 15;
int batch_size = 25;

double batch_ms(const serial_driver& driver, const frame_case& frame, bool raw, long& short_replies)
{
    uint8_t reply[8];
    const double start = clock_ms();
    for (int i = 0; i < batch_size; ++i) {
        if (!raw)
            driver.exchange(frame);
        else if (raw_exchange(driver.port, frame, reply, true) != frame.reply_size)
            ++short_replies;
    }
    return (clock_ms() - start) / batch_size;
}

bool wire(serial_driver& driver, bool slave)
{
    for (const frame_case& f : frame_cases) {
        if (f.slave != slave)
            continue;
        std::vector<double> on_driver, on_raw;
        long short_replies = 0;
        batch_ms(driver, f, false, short_replies);   /* warm-up */
        batch_ms(driver, f, true, short_replies);
        short_replies = 0;
        for (int b = 0; b < batches; ++b) {
            if (!sim_clear())
                return false;
            if (b % 2) {
                on_driver.push_back(batch_ms(driver, f, false, short_replies));
                on_raw.push_back(batch_ms(driver, f, true, short_replies));
            } else {
                on_raw.push_back(batch_ms(driver, f, true, short_replies));
                on_driver.push_back(batch_ms(driver, f, false, short_replies));
            }
        }
        const summary d = summarise(on_driver);
        const summary r = summarise(on_raw);
        const double limit_ms = wire_ms(f.request_size + f.reply_size);
        const double rate = 1000.0 / d.median;
        const double raw_rate = 1000.0 / r.median;
        const double limit = 1000.0 / limit_ms;
        printf("  %-22s driver %.3f ms (min %.3f max %.3f), raw %.3f ms, wire %.3f ms for %zu bytes%s\n", f.name,
               d.median, d.min, d.max, r.median, limit_ms, f.request_size + f.reply_size,
               short_replies ? format("  %ld short raw replies", short_replies).c_str() : "");
        result_row(format("9600 baud box, %s: exchanges/s, driver (raw loop) / wire limit", f.name),
                   format("%.0f (%.0f) / %.0f /s = %.1f %%, %+.2f ms an exchange", rate, raw_rate, limit,
                          100.0 * rate / limit, d.median - limit_ms),
                   "-", "-");
    }
    return true;
}

}

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--batches") == 0)
            batches = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--batch-size") == 0)
            batch_size = atoi(argv[i + 1]);
    }
    if (!sim_open("COM6") || !sim_reset()) {
        fprintf(stderr, "box simulator not reachable on COM6\n");
        return 1;
    }
    int status = 0;
    for (int slave = 0; slave <= 1; ++slave) {
        printf("%s, box paced at 9600 baud:\n", slave ? "master+slave" : "master only");
        serial_driver driver;
        if (!driver.prepare(slave != 0) || !wire(driver, slave != 0)) {
            fprintf(stderr, "wire bench failed (%s)\n", slave ? "master+slave" : "master only");
            status = 1;
        }
    }
    sim_close();
    return status;
}
