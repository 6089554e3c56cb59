// box_sim: a simulated interface box on a pseudo-terminal, for running the
// serial driver under Wine without the hardware. One poll loop serves the
// line (requests in, replies out at their due time), the control channel
// (a second pty through which a test steers the box and reads its record)
// and, with --panel, the keys of a person at the terminal. Because line and
// control share the loop, a request that has been answered is always in the
// record before the next control command is answered. The answer to "send"
// and "drain" waits until their bytes have gone onto the line, so a test
// knows they are there when it hears "ok", without sleeping on it. --pace
// sends replies at the pace of a 9600 baud wire; --adapter also holds them
// for the 16 ms latency ticks of a USB-serial adapter, so that a reply may
// come in two bursts.
#include "box_model.h"
#include "control.h"
#include "panel.h"
#include "pty_line.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

struct options {
    std::string line_link;
    std::string control_link;
    std::string trace_file;
    bool slave = false;
    bool pace = false;
    bool adapter = false;   // replies in bursts on a 16 ms clock, as through a USB-serial adapter
    bool panel = false;
    control_command inputs;
    control_command analog[2];
    control_command fault;
};

// The second box: a line and a box of their own behind the line's sibling
// link com7, for a test that switches the driver from one box to another.
// Its replies go out as the first box's do, without the adapter's clock;
// it takes no "send" or "drain".
struct second_box {
    box_state box;
    pty_line line;
    std::deque<timed_byte> outgoing;
};

// An answer that waits until the line has taken the bytes queued before it.
struct held_answer {
    std::string text;
    std::uint64_t after_bytes;      // bytes_gone that lets it go
};

struct simulator {
    options opt;
    box_state box;
    pty_line line;
    pty_line control;
    second_box second;
    std::deque<timed_byte> outgoing;    // reply bytes, in the order they go out
    std::string control_in;             // a control line still being typed
    std::string control_out;            // answers the other end has not taken yet
    std::deque<held_answer> held;       // answers waiting for the line, in order
    std::uint64_t bytes_queued = 0;     // every reply byte ever queued
    std::uint64_t bytes_gone = 0;       // of those, written to the line or dropped
    std::FILE* trace = nullptr;
    std::uint64_t started_us = 0;
    std::string panel_shown;
    std::uint64_t panel_drawn_us = 0;
};

constexpr std::uint64_t panel_interval_us = 50000;
// "drain" does not wait longer: the test's control client gives up at 2 s.
constexpr std::uint64_t longest_drain_us = 1500000;

volatile std::sig_atomic_t stop_requested = 0;

void on_stop_signal(int) { stop_requested = 1; }

std::uint64_t now_us()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::uint64_t(t.tv_sec) * 1000000 + std::uint64_t(t.tv_nsec) / 1000;
}

void trace_line(simulator& sim, const std::string& text)
{
    if (sim.trace == nullptr)
        return;
    const double seconds = double(now_us() - sim.started_us) / 1e6;
    std::fprintf(sim.trace, "%10.4f  %s\n", seconds, text.c_str());
    std::fflush(sim.trace);
}

// A box answers in order: a reply held back by a fault also holds back the
// replies after it, as a real box's one serial port would. Behind an
// adapter, bytes then wait for its next latency tick.
void queue_bytes(simulator& sim, const std::vector<timed_byte>& reply)
{
    const std::vector<timed_byte> bytes =
        sim.opt.adapter ? through_adapter(reply, sim.started_us, adapter_latency_us) : reply;
    for (timed_byte b : bytes) {
        if (!sim.outgoing.empty() && b.due_us < sim.outgoing.back().due_us)
            b.due_us = sim.outgoing.back().due_us;
        sim.outgoing.push_back(b);
        ++sim.bytes_queued;
    }
}

// Bytes that will never go out (the line was flushed or pulled) count as gone.
void drop_outgoing(simulator& sim)
{
    sim.bytes_gone += sim.outgoing.size();
    sim.outgoing.clear();
}

void release_held(simulator& sim)
{
    while (!sim.held.empty() && sim.bytes_gone >= sim.held.front().after_bytes) {
        sim.control_out += sim.held.front().text;
        sim.held.pop_front();
    }
}

void handle_events(simulator& sim, const std::vector<line_event>& events, std::uint64_t now)
{
    for (const line_event& event : events) {
        std::string text = hex_spaced(event.bytes) + "  ";
        switch (event.kind) {
        case event_kind::stray:
            text += "stray byte, dropped";
            break;
        case event_kind::incomplete:
            text += "incomplete request, dropped";
            break;
        case event_kind::frame:
            text += describe_request(event.bytes) + "  -> " +
                    (event.reply.empty() ? std::string("nothing") : hex_spaced(event.reply));
            if (event.delay_ms > 0)
                text += " after " + std::to_string(event.delay_ms) + " ms";
            if (!event.fault.empty())
                text += "  [fault " + event.fault + "]";
            queue_bytes(sim, schedule_reply(event.reply, event.bytes.size(), now,
                                            event.delay_ms, sim.opt.pace));
            break;
        }
        trace_line(sim, text);
    }
}

// Takes in everything the driver has written so far.
void read_line(simulator& sim)
{
    if (!pty_is_up(sim.line))
        return;
    std::uint8_t buffer[256];
    for (;;) {
        const ssize_t n = read(sim.line.master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        const std::uint64_t now = now_us();
        handle_events(sim, box_receive(sim.box, buffer, std::size_t(n), now), now);
    }
}

void send_due(simulator& sim, std::uint64_t now)
{
    if (!pty_is_up(sim.line)) {
        drop_outgoing(sim);
        return;
    }
    std::uint8_t buffer[256];
    std::size_t n = 0;
    while (n < sizeof buffer && n < sim.outgoing.size() && sim.outgoing[n].due_us <= now) {
        buffer[n] = sim.outgoing[n].value;
        ++n;
    }
    if (n == 0)
        return;
    const ssize_t written = write(sim.line.master, buffer, n);
    if (written > 0) {
        sim.outgoing.erase(sim.outgoing.begin(), sim.outgoing.begin() + written);
        sim.bytes_gone += std::uint64_t(written);
    }
}

void second_events(simulator& sim, const std::vector<line_event>& events, std::uint64_t now)
{
    for (const line_event& event : events) {
        std::string text = "second box: " + hex_spaced(event.bytes) + "  ";
        if (event.kind == event_kind::frame) {
            text += describe_request(event.bytes) + "  -> " +
                    (event.reply.empty() ? std::string("nothing") : hex_spaced(event.reply));
            for (timed_byte b : schedule_reply(event.reply, event.bytes.size(), now, event.delay_ms, sim.opt.pace)) {
                if (!sim.second.outgoing.empty() && b.due_us < sim.second.outgoing.back().due_us)
                    b.due_us = sim.second.outgoing.back().due_us;
                sim.second.outgoing.push_back(b);
            }
        } else {
            text += event.kind == event_kind::stray ? "stray byte, dropped" : "incomplete request, dropped";
        }
        trace_line(sim, text);
    }
}

void second_read(simulator& sim)
{
    if (!pty_is_up(sim.second.line))
        return;
    std::uint8_t buffer[256];
    for (;;) {
        const ssize_t n = read(sim.second.line.master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        const std::uint64_t now = now_us();
        second_events(sim, box_receive(sim.second.box, buffer, std::size_t(n), now), now);
    }
}

void second_send(simulator& sim, std::uint64_t now)
{
    std::deque<timed_byte>& out = sim.second.outgoing;
    if (!pty_is_up(sim.second.line)) {
        out.clear();
        return;
    }
    std::uint8_t buffer[256];
    std::size_t n = 0;
    while (n < sizeof buffer && n < out.size() && out[n].due_us <= now) {
        buffer[n] = out[n].value;
        ++n;
    }
    if (n == 0)
        return;
    const ssize_t written = write(sim.second.line.master, buffer, n);
    if (written > 0)
        out.erase(out.begin(), out.begin() + written);
}

void take_second_away(simulator& sim)
{
    if (!pty_is_up(sim.second.line))
        return;
    pty_shut(sim.second.line);
    sim.second.outgoing.clear();
    trace_line(sim, "second box taken away");
}

// The few commands that act on the line rather than on the box's state.
std::string line_action(simulator& sim, const control_command& command)
{
    switch (command.kind) {
    case control_kind::reset: {
        take_second_away(sim);
        drop_outgoing(sim);
        if (pty_is_up(sim.line)) {
            pty_flush(sim.line);
            return "";
        }
        // a test that ended with the cable pulled leaves the next one a line
        std::string error;
        if (!pty_open(sim.line, sim.opt.line_link, error))
            return "err " + error;
        trace_line(sim, "line up again on " + sim.line.slave_path + " at reset");
        return "";
    }
    case control_kind::hangup:
        if (!pty_is_up(sim.line))
            return "err line is already down";
        pty_hang_up(sim.line);
        drop_outgoing(sim);
        sim.box.pending.clear();
        trace_line(sim, "line hung up");
        return "";
    case control_kind::unplug:
        if (!pty_is_up(sim.line))
            return "err line is already down";
        pty_unplug(sim.line);
        drop_outgoing(sim);
        sim.box.pending.clear();
        trace_line(sim, "line unplugged, " + sim.opt.line_link + " removed");
        return "";
    case control_kind::line_up: {
        if (pty_is_up(sim.line))
            return "err line is up";
        std::string error;
        if (!pty_open(sim.line, sim.opt.line_link, error))
            return "err " + error;
        trace_line(sim, "line up again on " + sim.line.slave_path);
        return "ok " + sim.line.slave_path;
    }
    case control_kind::line_state:
        return std::string(pty_is_up(sim.line) ? "ok up " : "ok down ") + sim.line.slave_path;
    case control_kind::second_up: {
        if (pty_is_up(sim.second.line))
            return "err the second box is plugged in";
        const std::string& own = sim.opt.line_link;
        const std::string link = own.substr(0, own.rfind('/') + 1) + "com7";
        box_init(sim.second.box, false);
        std::string error;
        if (!pty_open_in_place_of(sim.second.line, link, error))
            return "err " + error;
        trace_line(sim, "second box on " + link + " -> " + sim.second.line.slave_path);
        return "ok " + sim.second.line.slave_path;
    }
    case control_kind::second_down:
        if (!pty_is_up(sim.second.line))
            return "err no second box";
        take_second_away(sim);
        return "";
    case control_kind::send:
        if (!pty_is_up(sim.line))
            return "err line is down";
        queue_bytes(sim, schedule_reply(command.bytes, 0, now_us(), 0, sim.opt.pace));
        trace_line(sim, hex_spaced(command.bytes) + "  sent unasked");
        return "";
    case control_kind::drain:
        if (!sim.outgoing.empty() && sim.outgoing.back().due_us > now_us() + longest_drain_us)
            return "err the line has more than 1.5 s of bytes to go";
        return "";
    default:
        return "";
    }
}

void run_control_line(simulator& sim, const std::string& line)
{
    if (line.find_first_not_of(" \t") == std::string::npos)
        return;
    // A request the driver has already written must be in the record
    // before a test hears the answer to its query.
    read_line(sim);
    second_read(sim);
    control_command command;
    std::string answer = parse_control(line, command);
    if (!answer.empty()) {
        answer = "err " + answer;
    } else if (command.second) {
        answer = pty_is_up(sim.second.line) ? apply_control(sim.second.box, command) : "err no second box";
    } else {
        answer = line_action(sim, command);
        if (answer.empty())
            answer = apply_control(sim.box, command);
    }
    trace_line(sim, "control: " + line + "  -> " +
                        (answer.size() > 60 ? answer.substr(0, 60) + "..." : answer));
    // Answers go out in order, so one behind a held answer waits as well.
    const bool waits_for_line = answer == "ok" &&
        (command.kind == control_kind::send || command.kind == control_kind::drain);
    if (waits_for_line || !sim.held.empty())
        sim.held.push_back({answer + "\n", waits_for_line ? sim.bytes_queued : 0});
    else
        sim.control_out += answer + "\n";
}

void read_control(simulator& sim)
{
    char buffer[256];
    for (;;) {
        const ssize_t n = read(sim.control.master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                run_control_line(sim, sim.control_in);
                sim.control_in.clear();
            } else if (c != '\r') {
                sim.control_in += c;
            }
        }
    }
}

void write_control(simulator& sim)
{
    if (sim.control_out.empty())
        return;
    const ssize_t written = write(sim.control.master, sim.control_out.data(), sim.control_out.size());
    if (written > 0)
        sim.control_out.erase(0, std::size_t(written));
}

// Returns false when the person asked to quit or stdin has ended.
bool read_keys(simulator& sim)
{
    char buffer[64];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0)
        return false;
    for (ssize_t i = 0; i < n; ++i)
        if (panel_key(sim.box, buffer[i]) == key_effect::quit)
            return false;
    return true;
}

// Redraws at most every panel_interval_us, so a driver's busy loop of
// exchanges does not flood the terminal. Returns when to look again.
std::uint64_t refresh_panel(simulator& sim, std::uint64_t now)
{
    const std::string line_text = sim.opt.line_link + " -> " + sim.line.slave_path;
    const std::string text = panel_text(sim.box, line_text, pty_is_up(sim.line));
    if (text == sim.panel_shown)
        return 0;
    const std::uint64_t next = sim.panel_drawn_us + panel_interval_us;
    if (now < next)
        return next;
    panel_draw(text);
    sim.panel_shown = text;
    sim.panel_drawn_us = now;
    return 0;
}

void run(simulator& sim, const sigset_t& wait_mask)
{
    for (;;) {
        std::uint64_t now = now_us();
        std::uint64_t wake = 0;
        auto wake_at = [&wake](std::uint64_t when) {
            if (when != 0 && (wake == 0 || when < wake))
                wake = when;
        };
        // Bytes already due are only waiting for room in the pty.
        const bool send_blocked = !sim.outgoing.empty() && sim.outgoing.front().due_us <= now;
        if (!sim.outgoing.empty() && !send_blocked)
            wake_at(sim.outgoing.front().due_us);
        std::uint64_t deadline;
        if (box_deadline(sim.box, deadline))
            wake_at(deadline);
        const bool second_blocked = !sim.second.outgoing.empty() && sim.second.outgoing.front().due_us <= now;
        if (!sim.second.outgoing.empty() && !second_blocked)
            wake_at(sim.second.outgoing.front().due_us);
        if (box_deadline(sim.second.box, deadline))
            wake_at(deadline);
        if (sim.opt.panel)
            wake_at(refresh_panel(sim, now));

        // Index 0 is a place holder, so that 0 can mean "not polled".
        struct pollfd fds[5] = {{-1, 0, 0}};
        nfds_t count = 1;
        nfds_t control_at = 0;
        if (pty_is_up(sim.control)) {
            control_at = count;
            fds[count++] = {sim.control.master,
                            short(POLLIN | (sim.control_out.empty() ? 0 : POLLOUT)), 0};
        }
        nfds_t line_at = 0;
        if (pty_is_up(sim.line)) {
            line_at = count;
            fds[count++] = {sim.line.master, short(POLLIN | (send_blocked ? POLLOUT : 0)), 0};
        }
        nfds_t second_at = 0;
        if (pty_is_up(sim.second.line)) {
            second_at = count;
            fds[count++] = {sim.second.line.master, short(POLLIN | (second_blocked ? POLLOUT : 0)), 0};
        }
        nfds_t keys_at = 0;
        if (sim.opt.panel) {
            keys_at = count;
            fds[count++] = {STDIN_FILENO, POLLIN, 0};
        }

        struct timespec timeout;
        struct timespec* timeout_at = nullptr;
        if (wake != 0) {
            const std::uint64_t wait = wake > now ? wake - now : 0;
            timeout.tv_sec = time_t(wait / 1000000);
            timeout.tv_nsec = long(wait % 1000000) * 1000;
            timeout_at = &timeout;
        }
        const int ready = ppoll(fds, count, timeout_at, &wait_mask);
        if (stop_requested)
            return;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            std::perror("box_sim: ppoll");
            return;
        }

        if (line_at != 0 && fds[line_at].revents & POLLIN)
            read_line(sim);
        now = now_us();
        handle_events(sim, box_expire(sim.box, now), now);
        send_due(sim, now);
        if (second_at != 0 && fds[second_at].revents & POLLIN)
            second_read(sim);
        second_events(sim, box_expire(sim.second.box, now), now);
        second_send(sim, now);
        if (control_at != 0) {
            if (fds[control_at].revents & POLLIN)
                read_control(sim);
            release_held(sim);
            write_control(sim);
        }
        if (keys_at != 0 && fds[keys_at].revents & (POLLIN | POLLHUP))
            if (!read_keys(sim))
                return;
    }
}

void usage()
{
    std::fputs(
        "usage: box_sim --line LINK [--control LINK] [--slave] [--pace] [--adapter] [--panel]\n"
        "               [--trace FILE|-] [--inputs HEX] [--analog0 N] [--analog1 N]\n",
        stderr);
    std::fputs("               [--fault PLAN]   (PLAN as the control channel's, commas for blanks: silent,0)\n",
               stderr);
}

bool parse_options(int argc, char** argv, options& opt)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--slave") {
            opt.slave = true;
        } else if (arg == "--pace") {
            opt.pace = true;
        } else if (arg == "--adapter") {
            opt.adapter = true;
            opt.pace = true;
        } else if (arg == "--panel") {
            opt.panel = true;
        } else if (!has_value) {
            std::fprintf(stderr, "box_sim: %s: unknown or missing its value\n", arg.c_str());
            return false;
        } else if (arg == "--line") {
            opt.line_link = argv[++i];
        } else if (arg == "--control") {
            opt.control_link = argv[++i];
        } else if (arg == "--trace") {
            opt.trace_file = argv[++i];
        } else {
            // Initial values take the control channel's own syntax and checks.
            std::string as_command;
            control_command* into = nullptr;
            if (arg == "--inputs") {
                as_command = "inputs ";
                into = &opt.inputs;
            } else if (arg == "--analog0" || arg == "--analog1") {
                const int channel = arg.back() - '0';
                as_command = "analog " + std::to_string(channel) + " ";
                into = &opt.analog[channel];
            } else if (arg == "--fault") {
                // one word, so that it passes through a shell variable
                as_command = "fault ";
                into = &opt.fault;
                for (char* c = argv[i + 1]; *c; ++c)
                    if (*c == ',')
                        *c = ' ';
            } else {
                std::fprintf(stderr, "box_sim: unknown option %s\n", arg.c_str());
                return false;
            }
            const std::string error = parse_control(as_command + argv[++i], *into);
            if (!error.empty()) {
                std::fprintf(stderr, "box_sim: %s: %s\n", arg.c_str(), error.c_str());
                return false;
            }
        }
    }
    if (opt.line_link.empty()) {
        std::fputs("box_sim: --line is required\n", stderr);
        return false;
    }
    if (opt.panel && opt.trace_file == "-") {
        std::fputs("box_sim: --panel and --trace - both want stdout\n", stderr);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    simulator sim;
    sim.opt.inputs.kind = control_kind::inputs;
    sim.opt.analog[0].kind = sim.opt.analog[1].kind = control_kind::analog;
    sim.opt.analog[1].channel = 1;
    sim.opt.fault.kind = control_kind::fault;
    if (!parse_options(argc, argv, sim.opt)) {
        usage();
        return 2;
    }
    sim.started_us = now_us();
    box_init(sim.box, sim.opt.slave);
    apply_control(sim.box, sim.opt.inputs);
    apply_control(sim.box, sim.opt.analog[0]);
    apply_control(sim.box, sim.opt.analog[1]);
    apply_control(sim.box, sim.opt.fault);

    if (sim.opt.trace_file == "-") {
        sim.trace = stdout;
    } else if (!sim.opt.trace_file.empty()) {
        sim.trace = std::fopen(sim.opt.trace_file.c_str(), "w");
        if (sim.trace == nullptr) {
            std::perror(sim.opt.trace_file.c_str());
            return 1;
        }
    }

    // Stop signals stay blocked except while the loop waits in ppoll, so one
    // arriving between two rounds cannot be missed.
    struct sigaction stop = {};
    stop.sa_handler = on_stop_signal;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked, wait_mask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGHUP);
    sigprocmask(SIG_BLOCK, &blocked, &wait_mask);

    std::string error;
    if (!pty_open(sim.line, sim.opt.line_link, error)) {
        std::fprintf(stderr, "box_sim: line: %s\n", error.c_str());
        return 1;
    }
    trace_line(sim, "line " + sim.opt.line_link + " -> " + sim.line.slave_path);
    if (!sim.opt.control_link.empty()) {
        if (!pty_open(sim.control, sim.opt.control_link, error)) {
            std::fprintf(stderr, "box_sim: control: %s\n", error.c_str());
            pty_shut(sim.line);
            return 1;
        }
        trace_line(sim, "control " + sim.opt.control_link + " -> " + sim.control.slave_path);
    }

    std::puts("ready");
    std::fflush(stdout);
    if (sim.opt.panel)
        panel_start();
    run(sim, wait_mask);
    if (sim.opt.panel)
        panel_stop();

    pty_shut(sim.second.line);
    pty_shut(sim.line);
    pty_shut(sim.control);
    if (sim.trace != nullptr && sim.trace != stdout)
        std::fclose(sim.trace);
    return 0;
}
