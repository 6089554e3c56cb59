/*
 * How far past its target a pause ends, in both drivers, and what the busy
 * wait costs in CPU time. The serial driver runs against the box simulator
 * (tests/win/wine_run.sh, normally with BOX_SIM_OPTIONS=--pace, so that one exchange takes
 * as long as on a real 9600 baud line); its lateness is also given in
 * exchanges, from the simulator's count of requests during the wait. The
 * USB driver's wait makes no vendor call; it runs with the recording
 * stand-in of Zendro40.DLL next to it. Beside it runs the wait the USB
 * driver had before it slept between turns, a loop here that spins on the
 * same two calls, so that the figures show what sleeping costs in
 * lateness and saves in CPU time. A turn with nothing to wait on sleeps
 * 10 ms.
 *
 * The target of pause t is round(t) * 100 ms, and the wait ends at the
 * first turn at which the tick counter shows more than that. Lateness is
 * measured on the performance counter from the call to its return.
 *
 * A pause 10 is timed for its CPU time, this process's and, apart, that of
 * the prefix's wineserver, which the process's own times do not include:
 * the serial driver's with a silent box (every exchange waits out the read
 * time-out; beside it the raw loop on the same handle), and without a line
 * (no port open, or the cable pulled from the open port: the exchanges
 * come back at once and the wait sleeps between turns), and the USB
 * driver's.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bench_support.h"
#include "escape_key.h"
#include "sim_client.h"

namespace {

struct duration_case {
    double tenths;
    double target_ms;
    int repeats;
};
const duration_case durations[3] = {{0, 0, 30}, {2.5, 200, 8}, {10, 1000, 5}};

/* The USB driver's wait as it was: the same turns with no sleep. The
   durations above are whole tenths or halves that round down, so the
   bound is the target itself. */
extern "C" HOST_STACK_CALL void spinning_pause(uint32_t lo, uint32_t hi)
{
    const uint64_t bits = (static_cast<uint64_t>(hi) << 32) | lo;
    double tenths;
    memcpy(&tenths, &bits, sizeof tenths);
    DWORD bound = 0;
    for (const duration_case& d : durations)
        if (d.tenths == tenths)
            bound = static_cast<DWORD>(d.target_ms);
    const DWORD start = GetTickCount();
    for (;;) {
        if (GetAsyncKeyState(VK_ESCAPE) != 0)
            return;
        if (GetTickCount() - start > bound)
            return;
    }
}


double process_cpu_ms()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& f) {
        return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

/* A file of the Unix side, through drive Z: ("Z:\\proc\\self\\stat"); empty
   if it cannot be read. */
std::string unix_file(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "";
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(h);
    return text;
}

std::string environment_entry(const std::string& variables, const std::string& name)
{
    for (size_t at = 0; at < variables.size();) {
        const size_t end = variables.find('\0', at);
        const std::string entry = variables.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (entry.compare(0, name.size() + 1, name + "=") == 0)
            return entry.substr(name.size() + 1);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return "";
}

/* The /proc folder of the wineserver that serves this prefix (the one
   whose environment names the same WINEPREFIX), or empty. */
std::string find_wineserver()
{
    const std::string prefix = environment_entry(unix_file("Z:\\proc\\self\\environ"), "WINEPREFIX");
    if (prefix.empty())
        return "";
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &entry);
    if (find == INVALID_HANDLE_VALUE)
        return "";
    std::string found;
    do {
        if (entry.cFileName[0] < '0' || entry.cFileName[0] > '9')
            continue;
        const std::string folder = std::string("Z:\\proc\\") + entry.cFileName;
        if (unix_file(folder + "\\comm").compare(0, 10, "wineserver") != 0)   /* wineserver64 too */
            continue;
        if (environment_entry(unix_file(folder + "\\environ"), "WINEPREFIX") == prefix) {
            found = folder;
            break;
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return found;
}

std::string wineserver_folder;

/* user and system time of the wineserver, in clock ticks of 10 ms; -1 if
   it is not known */
double wineserver_cpu_ms()
{
    if (wineserver_folder.empty())
        return -1;
    const std::string stat = unix_file(wineserver_folder + "\\stat");
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos)
        return -1;
    /* after the name: state is field 3, utime and stime fields 14 and 15 */
    unsigned long long utime = 0, stime = 0;
    if (sscanf(stat.c_str() + name_end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
               &stime) != 2)
        return -1;
    return static_cast<double>(utime + stime) * 10.0;
}

struct pause_run {
    double late_ms;
    double wall_ms;
    double cpu_ms;
    DWORD tick_ms;
    long exchanges;     /* serial only */
};

struct pause_results {
    std::vector<pause_run> runs[3];
};

pause_run timed_pause(pause_fn fn, double tenths, double target_ms, bool count_exchanges, bool& hung)
{
    pause_run r = {};
    if (count_exchanges)
        sim_clear();
    escape_watchdog watchdog(30000);
    const double cpu_before = process_cpu_ms();
    const DWORD tick_before = GetTickCount();
    const double start = clock_ms();
    call_pause(fn, tenths);
    const double end = clock_ms();
    r.tick_ms = GetTickCount() - tick_before;
    r.cpu_ms = process_cpu_ms() - cpu_before;
    r.wall_ms = end - start;
    r.late_ms = r.wall_ms - target_ms;
    r.exchanges = count_exchanges ? sim_count() : 0;
    hung = hung || watchdog.fired();
    return r;
}

/* the median lateness of each duration */
std::vector<double> median_lateness(const pause_results& results)
{
    std::vector<double> medians;
    for (int d = 0; d < 3; ++d) {
        std::vector<double> late;
        for (const pause_run& r : results.runs[d])
            late.push_back(r.late_ms);
        medians.push_back(summarise(late).median);
    }
    return medians;
}

/* CPU time over the longer waits only, as a share of their wall time
   together: the process times move in steps of 10-20 ms under Wine */
double cpu_share(const pause_results& results)
{
    double cpu = 0, wall = 0;
    for (int d = 1; d < 3; ++d)
        for (const pause_run& r : results.runs[d]) {
            cpu += r.cpu_ms;
            wall += r.wall_ms;
        }
    return wall > 0 ? 100.0 * cpu / wall : 0;
}

double tick_step_ms;
/* the sleep of a turn with nothing to wait on */
const double sleep_ms = 10;

/* The USB wait against the spinning one: CPU time with its goal, and the
   lateness, which sleeping may raise by no more than one tick and one
   sleep. */
void compare_usb(const pause_results& usb, const pause_results& spinning)
{
    const double now = cpu_share(usb);
    const double before = cpu_share(spinning);
    result_row("pause, USB: CPU time of the wait, sleeping between turns (spinning as before)",
               format("%.1f %% (%.0f %%) of one core", now, before), "<= 5 %", met(now <= 5.0));
    const std::vector<double> late = median_lateness(usb);
    const std::vector<double> late_before = median_lateness(spinning);
    bool within = true;
    std::string value;
    for (int d = 0; d < 3; ++d) {
        within = within && late[d] <= late_before[d] + tick_step_ms + sleep_ms;
        value += format("%s%g: %.1f (%.1f)", d ? ", " : "", durations[d].tenths, late[d], late_before[d]);
    }
    result_row("pause, USB: past its target, median ms, sleeping (spinning as before)", value + " ms",
               format("<= spinning + one tick (%.0f ms) + one sleep (%.0f ms)", tick_step_ms, sleep_ms), met(within));
}

void report(const char* driver_name, const pause_results& results, bool serial)
{
    for (int d = 0; d < 3; ++d) {
        std::vector<double> late, per_exchange_late, tick;
        for (const pause_run& r : results.runs[d]) {
            late.push_back(r.late_ms);
            tick.push_back(r.tick_ms);
            if (serial && r.exchanges > 0)
                per_exchange_late.push_back(r.late_ms / (r.wall_ms / r.exchanges));
        }
        const summary l = summarise(late);
        const summary t = summarise(tick);
        std::string value = format("%.1f / %.1f ms", l.median, l.max);
        if (serial) {
            const summary e = summarise(per_exchange_late);
            std::vector<double> counts;
            for (const pause_run& r : results.runs[d])
                counts.push_back(static_cast<double>(r.exchanges));
            value += format(" = %.2f / %.2f exchanges", e.median, e.max);
            printf("  %s pause %g: late by median %.2f ms (min %.2f, max %.2f), %.0f exchanges, tick count %.0f ms"
                   " (%zu waits)\n",
                   driver_name, durations[d].tenths, l.median, l.min, l.max, summarise(counts).median, t.median,
                   l.count);
        } else {
            printf("  %s pause %g: late by median %.2f ms (min %.2f, max %.2f), tick count %.0f ms (%zu waits)\n",
                   driver_name, durations[d].tenths, l.median, l.min, l.max, t.median, l.count);
        }
        result_row(format("pause %g (%.0f ms), %s: past its target, median / max", durations[d].tenths,
                          durations[d].target_ms, driver_name),
                   value, "-", "-");
    }
    std::vector<double> cpu_10;
    for (const pause_run& r : results.runs[2])
        cpu_10.push_back(r.cpu_ms);
    const double share = cpu_share(results);
    result_row(format("pause, %s: CPU time of the wait (this process)", driver_name),
               format("%.1f %% of the wall time (%.0f ms in a pause 10)", share, summarise(cpu_10).median), "-",
               "-");
}

/* how the tick counter moves here: the wait can be no finer than that */
void tick_steps()
{
    std::vector<double> steps;
    DWORD last = GetTickCount();
    const double start = clock_ms();
    while (clock_ms() - start < 300) {
        const DWORD now = GetTickCount();
        if (now != last) {
            steps.push_back(now - last);
            last = now;
        }
    }
    const summary s = summarise(steps);
    tick_step_ms = s.median;
    printf("  GetTickCount moves in steps of median %.0f ms (min %.0f, max %.0f) while spinning\n", s.median, s.min,
           s.max);
}

/* The CPU time of a pause 10, eight waits: this process's and, apart, the
   wineserver's, as shares of the wall time, and how late it ended. The
   process times move in steps of 10-20 ms under Wine, as coarse as 1 % of
   one wait, so the share is that of the eight waits together. */
struct pause_10_cost {
    double share = 0;
    double server_share = -1;   /* -1: not known */
    summary late;
    bool hung = false;
};

const int cost_waits = 8;

pause_10_cost cost_of_pause_10(pause_fn fn)
{
    std::vector<double> late;
    pause_10_cost cost;
    double cpu = 0, wall = 0, server = 0;
    bool server_known = true;
    for (int r = 0; r < cost_waits; ++r) {
        const double server_before = wineserver_cpu_ms();
        const pause_run run = timed_pause(fn, 10, 1000, false, cost.hung);
        const double server_after = wineserver_cpu_ms();
        cpu += run.cpu_ms;
        wall += run.wall_ms;
        server += server_after - server_before;
        server_known = server_known && server_before >= 0 && server_after >= 0;
        late.push_back(run.late_ms);
    }
    cost.share = 100.0 * cpu / wall;
    if (server_known)
        cost.server_share = 100.0 * server / wall;
    cost.late = summarise(late);
    return cost;
}

std::string server_text(const pause_10_cost& cost)
{
    if (cost.server_share < 0)
        return "wineserver not found";
    return format("wineserver %.1f %% more", cost.server_share);
}

/* A pause 10 with no line to wait on (goal: at most 1 % of one core). */
void lineless_pause(const char* driver_name, const char* how, pause_fn fn)
{
    const pause_10_cost cost = cost_of_pause_10(fn);
    const std::string server = server_text(cost);
    printf("  %s pause 10, %s: CPU %.2f %% of the wall time of %d waits, %s; late by median %.1f ms (max %.1f)%s\n",
           driver_name, how, cost.share, cost_waits, server.c_str(), cost.late.median, cost.late.max,
           cost.hung ? "; ended by Escape" : "");
    result_row(format("pause 10, %s, %s: CPU time of the wait (this process; %s), past its target", driver_name, how,
                      cost.server_share < 0 ? "wineserver not measured" : "wineserver beside it"),
               format("%.1f %% of one core (%s), %.1f ms late", cost.share, server.c_str(), cost.late.median),
               "<= 1 %", met(cost.share <= 1.0 && !cost.hung));
}

/* The exchanges of the driver's pause without the driver: the raw loop on
   its handle for a second; adds its CPU and wall time and its exchanges. */
void raw_second(HANDLE port, double& cpu_ms, double& wall_ms, long& exchanges)
{
    uint8_t reply[8];
    const double cpu_before = process_cpu_ms();
    const double start = clock_ms();
    double now = start;
    while (now - start <= 1000) {
        raw_exchange(port, frame_cases[0], reply, true);
        ++exchanges;
        now = clock_ms();
    }
    cpu_ms += process_cpu_ms() - cpu_before;
    wall_ms += now - start;
}

/* A pause 10 on a line whose box does not answer: every turn is an
   exchange that waits out the read time-out. Beside it the raw loop on the
   same handle for as long, so that the figure shows how much of it is the
   driver's and how much Wine's waiting out of the time-outs. */
void silent_box_pause(serial_driver& serial)
{
    if (!sim_fault("silent 0")) {
        result_row("pause 10, serial, silent box", "missing: simulator refused the fault", "-", "-");
        return;
    }
    const pause_10_cost cost = cost_of_pause_10(serial.pause);
    double raw_cpu = 0, raw_wall = 0;
    long raw_exchanges = 0;
    for (int r = 0; r < cost_waits; ++r)
        raw_second(serial.port, raw_cpu, raw_wall, raw_exchanges);
    sim_fault("none");
    const double raw_share = 100.0 * raw_cpu / raw_wall;
    const std::string server = server_text(cost);
    printf("  serial pause 10, silent box: CPU %.2f %% of the wall time of %d waits, %s; late by median %.1f ms;"
           " raw loop on the same handle %.2f %%, %.1f exchanges a second%s\n",
           cost.share, cost_waits, server.c_str(), cost.late.median, raw_share,
           static_cast<double>(raw_exchanges) * 1000.0 / raw_wall, cost.hung ? "; ended by Escape" : "");
    result_row("pause 10, serial, silent box: CPU time of the wait (this process; wineserver beside it; the raw "
               "loop on the same handle for as long)",
               format("%.1f %% of one core (%s; raw loop %.1f %%), %.1f ms late", cost.share, server.c_str(),
                      raw_share, cost.late.median),
               "-", "-");
}

}

int main()
{
    if (!sim_open("COM6") || !sim_reset()) {
        fprintf(stderr, "box simulator not reachable on COM6\n");
        return 1;
    }
    tick_steps();
    serial_driver serial;
    if (!serial.prepare(false)) {
        fprintf(stderr, "pause bench: serial driver not prepared\n");
        return 1;
    }
    HMODULE usb = LoadLibraryA("usbZendro40.dll");
    pause_fn usb_pause = usb ? export_of<pause_fn>(usb, "pause") : nullptr;
    if (!usb_pause)
        printf("  usbZendro40.dll (with Zendro40.DLL next to it) not loadable: error %lu\n", GetLastError());

    release_escape();
    bool hung = false;
    pause_results on_serial, on_usb, spinning;
    for (int d = 0; d < 3; ++d) {
        for (int r = 0; r < durations[d].repeats; ++r) {
            /* the waits take turns, so a slow spell hits all of them */
            on_serial.runs[d].push_back(
                timed_pause(serial.pause, durations[d].tenths, durations[d].target_ms, true, hung));
            if (usb_pause)
                on_usb.runs[d].push_back(
                    timed_pause(usb_pause, durations[d].tenths, durations[d].target_ms, false, hung));
            spinning.runs[d].push_back(
                timed_pause(spinning_pause, durations[d].tenths, durations[d].target_ms, false, hung));
        }
    }
    if (hung)
        printf("  a wait did not end by itself and was ended with Escape\n");
    report("serial", on_serial, true);
    if (usb_pause) {
        report("USB", on_usb, false);
        report("USB, spinning as before", spinning, false);
        compare_usb(on_usb, spinning);
    } else
        result_row("pause, USB", "missing: usbZendro40.dll or Zendro40.DLL not loadable", "-", "-");
    result_row("GetTickCount step, seen by a process that only spins", format("%.0f ms", tick_step_ms), "-", "-");

    /* a pause 10 timed for its CPU time: on a line whose box is silent,
       with no line (nothing opened at all, then the cable pulled from the
       port the driver holds), and the USB driver's */
    wineserver_folder = find_wineserver();
    if (serial.port != INVALID_HANDLE_VALUE)
        silent_box_pause(serial);
    serial.unload();
    HMODULE unprepared = LoadLibraryA("comZendro.dll");
    pause_fn unprepared_pause = unprepared ? export_of<pause_fn>(unprepared, "pause") : nullptr;
    if (unprepared_pause)
        lineless_pause("serial", "no port open", unprepared_pause);
    if (unprepared)
        FreeLibrary(unprepared);
    if (serial.prepare(false) && sim_hangup()) {
        lineless_pause("serial", "cable pulled (lost link)", serial.pause);
        sim_line_up();
    } else {
        result_row("pause 10, serial, cable pulled (lost link)", "missing: not prepared", "-", "-");
    }
    if (usb_pause)
        lineless_pause("USB", "no vendor call", usb_pause);
    if (usb)
        FreeLibrary(usb);
    serial.unload();
    sim_close();
    return hung ? 1 : 0;
}
