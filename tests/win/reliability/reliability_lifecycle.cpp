// Many load-vorbereitung-unload cycles of both drivers in one process, as
// a teacher's Logo session loads and drops a driver again and again: the
// port (or the vendor's interface) opens every time, everything opened is
// given back at unload, the library really leaves the process, and after a
// warm-up the process holds no more handles and no more memory than
// before.
//
// RELIABILITY_CYCLES sets the number of cycles (100 unless set; the report
// runs 1000). Figures: cycles, the time a cycle takes, and the growth of
// handles, heap and memory from the end of the warm-up to the end.
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "double_control.h"
#include "host_call.h"
#include "host_setup.h"
#include "import_patch.h"
#include "message_catcher.h"
#include "port_watch.h"
#include "recording_double.h"
#include "reliability.h"
#include "sim_client.h"

namespace {

const char success_text[] =
    "Treiber f\xFCr das serielle Morvane Interface erfolgreich geladen \r\n"
    "comZendro.DLL v1.3\r\n"
    "Alle Ausg\xE4nge sind ausgeschaltet.";
// a box that does not answer on the usual arrangement (use_port)
const char failure_text[] =
    "Problem beim Start von comZendro v1.3\r\n"
    "An COM5 antwortet kein Interface. Ist es eingeschaltet und das Kabel fest?\r\n"
    "Einstellungen: C:\\karvi_test\\comZendro.INI";

// A cycle or two of set-up costs (the first message box, the first load of
// a DLL, the heap's first growth) belong to the process, not to a leak.
const unsigned long warm_up_cycles = 20;

unsigned long cycle_count()
{
    return count_from_environment("RELIABILITY_CYCLES", 100);
}

// The ports the driver opens and gives back, through its import table.
/* the handles of the port opens that succeeded */
std::vector<HANDLE> opened_handles()
{
    std::vector<HANDLE> h;
    for (const watched_open& o : port_opens())
        if (o.handle != INVALID_HANDLE_VALUE)
            h.push_back(o.handle);
    return h;
}

// the cycles from the end of the warm-up on (all of them if a run broke
// off before that)
unsigned long measured_cycles(unsigned long done)
{
    return done > warm_up_cycles ? done - warm_up_cycles : done;
}

// the row of a driver's cycles: how many, how many failed, how long one took
void cycles_row(const char* driver, unsigned long cycles, unsigned long bad_cycles, double ms, const char* more)
{
    result_row(format("%s: load-vorbereitung-unload cycles after warm-up / failed", driver),
               format("%lu / %lu (%.1f ms a cycle%s)", cycles, bad_cycles, ms / (cycles ? cycles : 1), more), "0 failed",
               met(cycles > 0 && bad_cycles == 0));
}

// Each cycle loads comZendro.dll, prepares it against the simulated box
// (with the success message every time), makes one exchange and unloads
// it. Every other cycle also goes through what a session does besides:
// the slave setting changed, a second vorbereitung on another port name,
// a failed start before the good one.
TEST(lifecycle, serial_driver_load_prepare_unload)
{
    ASSERT_TRUE(sim_open("COM6")) << "box simulator not reachable on COM6";
    ASSERT_TRUE(sim_reset());
    sim_inputs(0x0021);
    message_catcher boxes;
    driver_library drv;
    const unsigned long cycles = cycle_count();
    unsigned long starts = 0, bad_cycles = 0;
    long exchanges = 0;
    process_usage before = measure_usage();
    double started_ms = now_ms();
    unsigned long done = 0;
    for (unsigned long i = 0; i < warm_up_cycles + cycles; ++i, ++done) {
        if (i == warm_up_cycles) {
            before = measure_usage();
            started_ms = now_ms();
        }
        const unsigned kind = i % 4;
        const bool with_slave = kind == 1 || kind == 3;
        const char* slave = with_slave ? "2" : "1";
        sim_slave(with_slave);
        use_port("COM5", slave);
        port_watch_reset();
        boxes.messages.clear();

        ASSERT_TRUE(drv.load("comZendro.dll")) << "cycle " << i;
        ASSERT_TRUE(watch_ports(drv.module));

        std::vector<std::string> expected = {success_text};
        if (kind == 2) {
            // a box that does not answer first: the port goes back at once
            sim_fault("silent 1");
            drv.vorbereitung();
            expected.insert(expected.begin(), failure_text);
            ++exchanges;
        }
        drv.vorbereitung();
        ++exchanges;
        if (kind == 1) {
            // the same line under a second name replaces the first port,
            // which gets its switch-off frame before it is given up
            use_port("COM7", slave);
            drv.vorbereitung();
            expected.push_back(success_text);
            exchanges += 2;
        }
        const int32_t reading = drv.allesaus();
        ++exchanges;
        drv.unload();

        std::vector<std::string> texts;
        for (const caught_message& m : boxes.messages)
            texts.push_back(m.text);
        const std::vector<HANDLE> opened = opened_handles(), closed = closed_handles();
        std::vector<HANDLE> opened_sorted = opened, closed_sorted = closed;
        std::sort(opened_sorted.begin(), opened_sorted.end());
        std::sort(closed_sorted.begin(), closed_sorted.end());
        const bool good = texts == expected && reading == 0x21 && opened_sorted == closed_sorted &&
                          opened.size() == (kind == 1 || kind == 2 ? 2u : 1u) && !GetModuleHandleA("comZendro.dll");
        if (!good) {
            ++bad_cycles;
            ADD_FAILURE() << "cycle " << i << " (kind " << kind << "): " << texts.size() << " messages, reading "
                          << reading << ", " << opened.size() << " ports opened, " << closed.size()
                          << " handles closed, library " << (GetModuleHandleA("comZendro.dll") ? "still" : "not")
                          << " in the process";
            if (bad_cycles > 5)
                break;
        }
        starts += std::count(texts.begin(), texts.end(), std::string(success_text));
    }
    const double took_ms = now_ms() - started_ms;
    const process_usage after = measure_usage();
    EXPECT_EQ(sim_count(), exchanges) << "every probe and reading reached the box";
    EXPECT_EQ(bad_cycles, 0u);
    for (const std::string& v : drv.violations)
        ADD_FAILURE() << v;
    cycles_row("comZendro.dll", measured_cycles(done), bad_cycles, took_ms,
               format(", message boxes included; %lu successful starts, warm-up included", starts).c_str());
    expect_no_growth("comZendro.dll cycles", before, after, cycles / 100);
    sim_close();
}

// Each cycle loads usbZendro40.dll, which binds the recording Zendro40.DLL
// at load; prepares it; forwards one command; unloads it, which must close
// the interface it opened; and lets the stand-in leave the process with
// it. Every fifth open fails, which shows its message and closes nothing.
TEST(lifecycle, usb_driver_load_prepare_unload)
{
    message_catcher boxes;
    driver_library drv;
    recording_double vendor;
    const unsigned long cycles = cycle_count();
    unsigned long bad_cycles = 0;
    process_usage before = measure_usage();
    double started_ms = now_ms();
    unsigned long done = 0;
    for (unsigned long i = 0; i < warm_up_cycles + cycles; ++i, ++done) {
        if (i == warm_up_cycles) {
            before = measure_usage();
            started_ms = now_ms();
        }
        boxes.messages.clear();
        ASSERT_TRUE(drv.load("usbZendro40.dll")) << "cycle " << i << ", error " << GetLastError();
        ASSERT_TRUE(vendor.attach()) << "cycle " << i;
        vendor.reset();
        const bool fails = i % 5 == 4;
        const int32_t handle = fails ? static_cast<int32_t>(0xE0000001u) : static_cast<int32_t>(0x4000 + i);
        vendor.set_result(call_open, handle);
        drv.vorbereitung();
        drv.einschalten(3);
        drv.unload();
        const call_list calls = vendor.calls();
        vendor.release();

        call_list expected = {{call_open, {0, 0}}, {call_set_lamp, {handle, 3, 1}}};
        if (!fails)
            expected.push_back({call_close, {handle}});
        const bool message_right = fails ? boxes.messages.size() == 1 &&
                                               boxes.messages[0].text == "Fehler beim OpenInterface"
                                         : boxes.messages.empty();
        const bool good = calls == expected && message_right && !GetModuleHandleA("usbZendro40.dll") &&
                          !GetModuleHandleA("Zendro40.DLL");
        if (!good) {
            ++bad_cycles;
            ADD_FAILURE() << "cycle " << i << ": " << calls.size() << " vendor calls, " << boxes.messages.size()
                          << " messages, driver " << (GetModuleHandleA("usbZendro40.dll") ? "still" : "not")
                          << " loaded, vendor library " << (GetModuleHandleA("Zendro40.DLL") ? "still" : "not")
                          << " loaded";
            if (bad_cycles > 5)
                break;
        }
    }
    const double took_ms = now_ms() - started_ms;
    const process_usage after = measure_usage();
    EXPECT_EQ(bad_cycles, 0u);
    for (const std::string& v : drv.violations)
        ADD_FAILURE() << v;
    cycles_row("usbZendro40.dll", measured_cycles(done), bad_cycles, took_ms, "");
    expect_no_growth("usbZendro40.dll cycles", before, after, cycles / 100);
}

}
