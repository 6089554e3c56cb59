// The simulated interface box: what it knows (inputs, analog values, the
// output word the driver last sent, whether a slave box hangs off it), how it
// reads request frames out of the byte stream from the line, what it answers,
// how a planned fault bends that answer, and the record of every request that
// tests look at afterwards. Nothing here touches a file descriptor or a
// clock: the poll loop hands in bytes together with the time they arrived
// and puts the resulting replies on the line itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using byte_string = std::vector<std::uint8_t>;

enum class fault_kind { none, silent, partial, late, garbage };

struct fault_plan {
    fault_kind kind = fault_kind::none;
    unsigned frames = 0;            // frames it still applies to; 0 = until cleared
    unsigned partial_bytes = 0;     // partial: how many reply bytes still go out
    unsigned late_ms = 0;           // late: how long the whole reply is held back
    byte_string garbage;            // garbage: what goes out instead of the reply
};

struct box_state {
    bool slave_default = false;     // as given when the simulator was started
    bool slave = false;
    std::uint16_t inputs = 0;       // bit n-1 = input n; 9-16 live on the slave box
    std::uint16_t analog[2] = {0, 0};
    std::uint16_t output_word = 0;
    fault_plan fault;

    // A request whose command byte has arrived but not yet all of its bytes.
    byte_string pending;
    std::uint64_t pending_since_us = 0;

    // The record.
    std::vector<byte_string> frames;
    unsigned stray_bytes = 0;
    unsigned incomplete_frames = 0;
};

enum class event_kind { frame, stray, incomplete };

// One thing that happened on the line, with what the box does about it.
struct line_event {
    event_kind kind = event_kind::frame;
    byte_string bytes;              // the request, the stray byte or the dropped start
    byte_string reply;              // what goes on the line, after any fault
    unsigned delay_ms = 0;          // extra hold-back of the reply (late fault)
    std::string fault;              // the fault applied, empty if none
};

struct timed_byte {
    std::uint64_t due_us;
    std::uint8_t value;
};

// A request not complete within this time is dropped, so that the next
// command byte starts a fresh frame instead of being eaten as an output byte.
constexpr std::uint64_t incomplete_after_us = 50000;

void box_init(box_state& box, bool slave);
void box_reset(box_state& box);
void box_clear_record(box_state& box);

// Total length of the request that starts with this byte, 0 if it is not a
// command byte.
std::size_t request_length(std::uint8_t command);

// The answer a healthy box gives to a complete request.
byte_string honest_reply(const box_state& box, const byte_string& request);

// Feeds bytes that arrived from the line at now_us.
std::vector<line_event> box_receive(box_state& box, const std::uint8_t* data,
                                    std::size_t size, std::uint64_t now_us);

// Drops a request that has waited too long for its remaining bytes.
std::vector<line_event> box_expire(box_state& box, std::uint64_t now_us);

// When box_expire next has something to do; false if nothing is pending.
bool box_deadline(const box_state& box, std::uint64_t& when_us);

// When each reply byte goes out. Without pacing all go at once (after any
// late delay); with pacing the reply waits for the request's own wire time
// and each byte then takes its own, as on a 9600 baud line.
std::vector<timed_byte> schedule_reply(const byte_string& reply,
                                       std::size_t request_size,
                                       std::uint64_t now_us, unsigned delay_ms,
                                       bool pace);

// A USB-serial adapter between the box and the PC: it holds the bytes it
// received until its latency timer runs out and then hands them on in one
// burst. The timer runs on a clock of its own (period_us, 16 ms on common
// chips, counted from origin_us), so a reply whose bytes straddle a tick
// reaches the PC in two bursts one period apart. Each byte goes at the
// first tick at or after it was due.
constexpr std::uint64_t adapter_latency_us = 16000;
std::vector<timed_byte> through_adapter(std::vector<timed_byte> bytes, std::uint64_t origin_us,
                                        std::uint64_t period_us);

// Direction of motor n (1-8) in an output word: 0 off, 1, 2, or 3 when both
// bits are set (no real direction, but the box should show it).
unsigned motor_direction(std::uint16_t output_word, unsigned motor);

// "digital, master+slave, outputs M1=1 M3=2" for the trace.
std::string describe_request(const byte_string& request);

// "partial 1, 2 frames left" for the trace and the panel.
std::string describe_fault(const fault_plan& fault);

std::string hex_spaced(const byte_string& bytes);   // "C2 21 81"
std::string hex_compact(const byte_string& bytes);  // "C22181"
