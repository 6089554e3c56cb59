/*
 * What one exchange costs beyond the line itself, and how long a silent
 * box holds one up. Runs against the box simulator answering at once
 * (bench/wine_bench.sh without --pace).
 *
 * Overhead: schalter 1 (one digital exchange) and sensor 0 (one analog
 * exchange) through comZendro.dll, next to a raw loop that writes the same
 * request bytes and reads the same reply on the very handle the driver
 * opened, so line settings and time-outs are the driver's own. The driver
 * drops stale input (PurgeComm) before each request; the raw loop runs both
 * with that step, which is the fair comparison, and without it, which shows
 * what the step costs under Wine. Batches of the six loops of one mode take
 * turns, so that a slow spell of the machine hits them all alike.
 *
 * Time-outs: with the simulated box silent, each exchange waits out the
 * read time-out; its time is set against the longest the time-outs allow.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bench_support.h"
#include "sim_client.h"

namespace {

int batches = 60;
int batch_size = 100;
int silent_repeats = 25;

struct loop_kind {
    const char* name;
    bool driver;
    bool purge;
};
const loop_kind loop_kinds[3] = {
    {"driver", true, true},
    {"raw loop with purge", false, true},
    {"raw loop without purge", false, false},
};

struct loop {
    const frame_case* frame;
    const loop_kind* kind;
    std::vector<double> per_exchange_ms;
    long short_replies = 0;
};

/* one batch, in ms per exchange */
double run_batch(const serial_driver& driver, loop& l)
{
    uint8_t reply[8];
    const double start = clock_ms();
    if (l.kind->driver) {
        for (int i = 0; i < batch_size; ++i)
            driver.exchange(*l.frame);
    } else {
        for (int i = 0; i < batch_size; ++i)
            if (raw_exchange(driver.port, *l.frame, reply, l.kind->purge) != l.frame->reply_size)
                ++l.short_replies;
    }
    return (clock_ms() - start) / batch_size;
}

bool overhead(serial_driver& driver, bool slave)
{
    std::vector<loop> loops;
    for (const frame_case& f : frame_cases)
        if (f.slave == slave)
            for (const loop_kind& k : loop_kinds)
                loops.push_back({&f, &k, {}, 0});

    for (loop& l : loops)      /* warm-up, not counted */
        run_batch(driver, l);
    for (int b = 0; b < batches; ++b) {
        if (!sim_clear())      /* keeps the simulator's record short */
            return false;
        for (size_t k = 0; k < loops.size(); ++k) {
            loop& l = loops[(b + k) % loops.size()];
            l.per_exchange_ms.push_back(run_batch(driver, l));
        }
    }

    for (size_t i = 0; i < loops.size(); ++i) {
        const summary s = summarise(loops[i].per_exchange_ms);
        printf("  %-22s %-24s median %.4f ms  min %.4f  max %.4f  (%zu batches of %d)%s\n", loops[i].frame->name,
               loops[i].kind->name, s.median, s.min, s.max, s.count, batch_size,
               loops[i].short_replies ? format("  %ld short replies", loops[i].short_replies).c_str() : "");
    }
    for (size_t i = 0; i < loops.size(); i += 3) {
        const double on_driver = summarise(loops[i].per_exchange_ms).median;
        const double raw_purged = summarise(loops[i + 1].per_exchange_ms).median;
        const double raw_plain = summarise(loops[i + 2].per_exchange_ms).median;
        const double ratio = on_driver / raw_purged;
        result_row(format("exchange overhead, %s: driver / raw loop", loops[i].frame->name),
                   format("%.3f (%.1f / %.1f us; raw without purge %.1f us)", ratio, on_driver * 1000,
                          raw_purged * 1000, raw_plain * 1000),
                   "<= 1.02", met(ratio <= 1.02));
    }
    return true;
}

bool silent_box(serial_driver& driver, bool slave)
{
    if (!sim_fault("silent 0"))
        return false;
    const frame_case* frames[2];
    size_t n = 0;
    for (const frame_case& f : frame_cases)
        if (f.slave == slave)
            frames[n++] = &f;
    std::vector<double> times[2];
    long answered[2] = {0, 0};
    for (int r = 0; r < silent_repeats; ++r) {
        for (size_t k = 0; k < 2; ++k) {
            const size_t i = (r + k) % 2;
            const double start = clock_ms();
            const uint32_t value = driver.exchange(*frames[i]);
            times[i].push_back(clock_ms() - start);
            /* sensor reads 32767 without a reply; schalter's answer then is
               the driver's choice, so only the analog one is checked */
            if (frames[i]->analog && value != 32767)
                ++answered[i];
        }
    }
    sim_fault("none");
    for (size_t i = 0; i < 2; ++i) {
        const summary s = summarise(times[i]);
        printf("  silent box, %-22s median %.2f ms  min %.2f  max %.2f  (%zu exchanges)%s\n", frames[i]->name,
               s.median, s.min, s.max, s.count,
               answered[i] ? format("  %ld answered?", answered[i]).c_str() : "");
        result_row(format("silent box, %s: exchange time median / max", frames[i]->name),
                   format("%.1f / %.1f ms", s.median, s.max), format("<= %.0f ms", frames[i]->read_bound_ms),
                   met(s.max <= frames[i]->read_bound_ms));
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
        else if (strcmp(argv[i], "--silent-repeats") == 0)
            silent_repeats = atoi(argv[i + 1]);
    }
    if (!sim_open("COM6") || !sim_reset()) {
        fprintf(stderr, "box simulator not reachable on COM6\n");
        return 1;
    }
    int status = 0;
    for (int slave = 0; slave <= 1; ++slave) {
        printf("%s, box answering at once:\n", slave ? "master+slave" : "master only");
        serial_driver driver;
        if (!driver.prepare(slave != 0) || !overhead(driver, slave != 0) || !silent_box(driver, slave != 0)) {
            fprintf(stderr, "exchange bench failed (%s)\n", slave ? "master+slave" : "master only");
            status = 1;
        }
    }
    sim_close();
    return status;
}
