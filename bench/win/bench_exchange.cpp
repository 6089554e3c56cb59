/*
 * What one exchange costs beyond the line itself, and how long a silent
 * box holds one up. Runs against the box simulator answering at once
 * (tests/win/wine_run.sh, box answering at once).
 *
 * Overhead: schalter 1 (one digital exchange) and sensor 0 (one analog
 * exchange) through comZendro.dll, next to a raw loop that writes the same
 * request bytes and reads the same reply on the very handle the driver
 * opened, so line settings and time-outs are the driver's own. The driver
 * drops stale input (PurgeComm) before each request; the raw loop runs both
 * with that step, which is the fair comparison, and without it, which shows
 * what the step costs under Wine. A second copy of the raw loop with purge
 * shows the rig's own noise floor. Short batches of the eight loops of one
 * mode take turns, so that a slow spell of the machine hits them all alike.
 *
 * Time-outs: with the simulated box silent, each exchange waits out the
 * read time-out; its time is set against the longest the time-outs allow.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "sim_client.h"

namespace {

int rounds = 1500;
int batch_size = 10;
int silent_repeats = 25;
const int blocks = 5;   /* the rounds in this many stretches, for the spread */

struct loop_kind {
    const char* name;
    bool driver;
    bool purge;
};
/* The second copy of the raw loop is the control: what the rig reports
   between two loops that are the same is its noise floor. */
const size_t kinds = 4;
const loop_kind loop_kinds[kinds] = {
    {"driver", true, true},
    {"raw loop with purge", false, true},
    {"the same raw loop again", false, true},
    {"raw loop without purge", false, false},
};

/* rows printed after the overhead of both modes, so that the table keeps
   each figure's four frames together */
struct row {
    std::string figure, value, goal;
    bool met;
};
std::vector<row> later_rows;

struct loop {
    const frame_case* frame;
    const loop_kind* kind;
    std::vector<double> single_ms;         /* every exchange on its own, in order */
    long short_replies = 0;
};

/* One short batch, each exchange timed on its own. The single times give
   the robust figure: the machine's noise only ever adds time, so their
   median stays put where means wander. */
void run_batch(const serial_driver& driver, loop& l)
{
    uint8_t reply[8];
    double before = clock_ms();
    for (int i = 0; i < batch_size; ++i) {
        if (l.kind->driver)
            driver.exchange(*l.frame);
        else if (raw_exchange(driver.port, *l.frame, reply, l.kind->purge) != l.frame->reply_size)
            ++l.short_replies;
        const double after = clock_ms();
        l.single_ms.push_back(after - before);
        before = after;
    }
}

double median_of(const std::vector<double>& v, size_t from, size_t to)
{
    return summarise(std::vector<double>(v.begin() + from, v.begin() + to)).median;
}

/* Under Wine an exchange is a round trip through wineserver and the
   simulator, and its time drifts with the machine's load by far more than
   the 2 % looked for. So the loops take turns in short batches, round
   after round, every loop in every place of the order equally often (the
   order turns by one place a round and runs backwards every other round),
   and every loop sees the same spells of load. */
bool overhead(serial_driver& driver, bool slave)
{
    std::vector<loop> loops;   /* per frame, in the order of loop_kinds */
    for (const frame_case& f : frame_cases)
        if (f.slave == slave)
            for (const loop_kind& k : loop_kinds)
                loops.push_back({&f, &k, {}, 0});

    for (loop& l : loops) {    /* warm-up, not counted */
        run_batch(driver, l);
        l.single_ms.clear();
    }
    for (int r = 0; r < rounds; ++r) {
        if (r % 50 == 0 && !sim_clear())   /* keeps the simulator's record short */
            return false;
        const size_t n = loops.size();
        for (size_t j = 0; j < n; ++j)
            run_batch(driver, loops[(r + (r % 2 ? j : n - 1 - j)) % n]);
    }

    for (const loop& l : loops) {
        const summary one = summarise(l.single_ms);
        printf("  %-22s %-24s median %.2f us (min %.2f, max %.2f; 10/25/75/90 %% below %.1f %.1f %.1f %.1f)"
               " of %zu exchanges%s\n",
               l.frame->name, l.kind->name, one.median * 1000, one.min * 1000, one.max * 1000,
               percentile(l.single_ms, 0.1) * 1000, percentile(l.single_ms, 0.25) * 1000,
               percentile(l.single_ms, 0.75) * 1000, percentile(l.single_ms, 0.9) * 1000, one.count,
               l.short_replies ? format("  %ld short replies", l.short_replies).c_str() : "");
    }
    for (size_t f = 0; f < loops.size(); f += kinds) {
        const std::vector<double>& d = loops[f].single_ms;
        const std::vector<double>& p = loops[f + 1].single_ms;
        const double on_driver = summarise(d).median;
        const double raw_purged = summarise(p).median;
        const double control = summarise(loops[f + 2].single_ms).median / raw_purged;
        const double raw_plain = summarise(loops[f + 3].single_ms).median;
        const double ratio = on_driver / raw_purged;
        /* the same ratio over each fifth of the run: how much it moves */
        std::vector<double> block_ratios;
        for (int b = 0; b < blocks; ++b) {
            const size_t from = d.size() * b / blocks, to = d.size() * (b + 1) / blocks;
            block_ratios.push_back(median_of(d, from, to) / median_of(p, from, to));
        }
        const summary spread = summarise(block_ratios);
        printf("  %-22s driver / raw loop with purge %.3f, over each fifth of the run %.3f to %.3f;"
               " raw loop / itself %.3f\n",
               loops[f].frame->name, ratio, spread.min, spread.max, control);
        result_row(format("exchange overhead, %s: driver / raw loop", loops[f].frame->name),
                   format("%.3f (%.1f / %.1f us; raw loop / itself %.3f; raw without purge %.1f us)", ratio,
                          on_driver * 1000, raw_purged * 1000, control, raw_plain * 1000),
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
    std::vector<double> times[2], raw_times[2];
    long answered[2] = {0, 0};
    for (int r = 0; r < silent_repeats; ++r) {
        for (size_t k = 0; k < 2; ++k) {
            const size_t i = (r + k) % 2;
            double start = clock_ms();
            const uint32_t value = driver.exchange(*frames[i]);
            times[i].push_back(clock_ms() - start);
            /* sensor reads 32767 without a reply; schalter's answer then is
               the driver's choice, so only the analog one is checked */
            if (frames[i]->analog && value != 32767)
                ++answered[i];
            uint8_t reply[8];
            start = clock_ms();
            if (raw_exchange(driver.port, *frames[i], reply, true) != 0)
                ++answered[i];
            raw_times[i].push_back(clock_ms() - start);
        }
    }
    sim_fault("none");
    for (size_t i = 0; i < 2; ++i) {
        const summary s = summarise(times[i]);
        const summary raw = summarise(raw_times[i]);
        printf("  silent box, %-22s driver median %.2f ms  min %.2f  max %.2f; raw loop median %.2f  max %.2f"
               "  (%zu exchanges each)%s\n",
               frames[i]->name, s.median, s.min, s.max, raw.median, raw.max, s.count,
               answered[i] ? format("  %ld answered?", answered[i]).c_str() : "");
        /* the port's time-outs are the driver's; what Wine and the machine
           add to them on top is the ~1 ms slack */
        later_rows.push_back({format("silent box, %s: exchange time median / max", frames[i]->name),
                               format("%.1f / %.1f ms (raw loop %.1f / %.1f ms)", s.median, s.max, raw.median,
                                      raw.max),
                               format("<= %.0f ms, +1 ms slack", frames[i]->read_bound_ms),
                               s.median <= frames[i]->read_bound_ms + 1});
    }
    return true;
}
/* The driver's own code in an exchange, without the line: before any
   vorbereitung an exchange finds no port and returns at once, so what a
   call then costs bounds everything the driver adds around its three
   port calls. */
void own_code()
{
    HMODULE module = LoadLibraryA("comZendro.dll");
    if (!module)
        return;
    const auto schalter = export_of<schalter_fn>(module, "schalter");
    const auto sensor = export_of<sensor_fn>(module, "sensor");
    const int calls = 100000;
    std::vector<double> digital_ns, analog_ns;
    for (int b = 0; b < 15; ++b) {
        double start = clock_ms();
        for (int i = 0; i < calls; ++i)
            schalter(1);
        double end = clock_ms();
        digital_ns.push_back((end - start) * 1e6 / calls);
        start = end;
        for (int i = 0; i < calls; ++i)
            sensor(0);
        analog_ns.push_back((clock_ms() - start) * 1e6 / calls);
    }
    FreeLibrary(module);
    const double digital = summarise(digital_ns).median, analog = summarise(analog_ns).median;
    printf("  driver's own code, no port open: schalter 1 %.1f ns, sensor 0 %.1f ns a call (median of 15 x %d)\n",
           digital, analog, calls);
    later_rows.push_back({"driver's own code per exchange, no port open: schalter 1 / sensor 0",
                          format("%.0f / %.0f ns", digital, analog), "-", false});
}

}

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--rounds") == 0)
            rounds = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--batch-size") == 0)
            batch_size = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--silent-repeats") == 0)
            silent_repeats = atoi(argv[i + 1]);
    }
    if (!sim_open("COM6") || !sim_reset()) {
        fprintf(stderr, "box simulator not reachable on COM6\n");
        return 1;
    }
    own_code();
    int status = 0;
    for (int slave = 0; slave <= 1; ++slave) {
        printf("%s, box answering at once:\n", slave ? "master+slave" : "master only");
        serial_driver driver;
        if (!driver.prepare(slave != 0) || !overhead(driver, slave != 0) || !silent_box(driver, slave != 0)) {
            fprintf(stderr, "exchange bench failed (%s)\n", slave ? "master+slave" : "master only");
            status = 1;
        }
    }
    for (const row& r : later_rows)
        result_row(r.figure, r.value, r.goal, r.goal == "-" ? "-" : met(r.met));
    sim_close();
    return status;
}
