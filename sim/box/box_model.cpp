// The box side of the four request-reply frames. The box never speaks first:
// it waits for a command byte, collects the output byte(s) that follow, takes
// the outputs over, and answers with its inputs (and an analog value when
// asked). Any request can be bent by the fault plan, which the control
// channel sets, to model a box that is off, cut short, slow or confused.
#include "box_model.h"

#include <cstdio>

namespace {

// Ten bits a byte (start, eight data, stop) at 9600 baud.
std::uint64_t wire_time_us(std::uint64_t bytes) { return bytes * 10000000 / 9600; }

// These are the commands with two output bytes, so request[2] exists just when this is true. The
// list must match the 3-byte cases of request_length, since take_outputs and describe_request
// index by it.
bool is_slave_frame(std::uint8_t command)
{
    return command == 0xC2 || command == 0xC6 || command == 0xCA;
}

// True here means the reply ends in two more bytes, the analog value.
bool is_analog_frame(std::uint8_t command)
{
    return command == 0xC5 || command == 0xC6 || command == 0xC9 || command == 0xCA;
}

// Meaningful only once is_analog_frame has said yes: a digital command also gives 0.
unsigned analog_channel(std::uint8_t command)
{
    return (command == 0xC9 || command == 0xCA) ? 1 : 0;
}

// Every request carries the output state; master-only frames cannot reach
// the slave's outputs, so they leave the high byte as it was.
void take_outputs(box_state& box, const byte_string& request)
{
    // Starts from the word as it stands, so after 0x8121 the request C1 05 gives 0x8105.
    std::uint16_t word = box.output_word;
    word = static_cast<std::uint16_t>((word & 0xFF00) | request[1]);
    // The low byte comes first on the line: C2 21 81 becomes 0x8121.
    if (is_slave_frame(request[0]))
        word = static_cast<std::uint16_t>((word & 0x00FF) | (request[2] << 8));
    box.output_word = word;
}

std::string fault_name(const fault_plan& fault)
{
    switch (fault.kind) {
    case fault_kind::silent: return "silent";
    case fault_kind::partial: return "partial " + std::to_string(fault.partial_bytes);
    case fault_kind::late: return "late " + std::to_string(fault.late_ms) + " ms";
    case fault_kind::garbage: return "garbage " + hex_compact(fault.garbage);
    case fault_kind::none: break;
    }
    return "none";
}

// Expects the honest reply already in event.reply and bends it in place. Runs once for each
// completed request, so strays and dropped starts use up no fault.
void apply_fault(box_state& box, line_event& event)
{
    fault_plan& fault = box.fault;
    if (fault.kind == fault_kind::none)
        return;
    // Named before the count below can reset the plan; afterwards it would read "none".
    event.fault = fault_name(fault);
    switch (fault.kind) {
    case fault_kind::silent:
        event.reply.clear();
        break;
    case fault_kind::partial:
        // Only ever shortens: without the test, resize would pad a 2-byte reply with zeros when
        // the plan says 9.
        if (event.reply.size() > fault.partial_bytes)
            event.reply.resize(fault.partial_bytes);
        break;
    case fault_kind::late:
        // The bytes stay honest; the hold-back is in milliseconds, as schedule_reply takes it.
        event.delay_ms = fault.late_ms;
        break;
    case fault_kind::garbage:
        event.reply = fault.garbage;
        break;
    case fault_kind::none:
        break;
    }
    // The first test keeps a plan of 0 frames from wrapping round, so it stays until cleared. A
    // plan of 2 goes to 1, then to 0, and is replaced by the empty plan.
    if (fault.frames > 0 && --fault.frames == 0)
        fault = fault_plan{};
}

// Called once pending holds a whole request. Outputs and record are updated before the fault is
// applied, so even a silent box has switched its outputs and recorded the frame.
line_event complete_frame(box_state& box)
{
    line_event event;
    event.kind = event_kind::frame;
    event.bytes = box.pending;
    box.pending.clear();
    take_outputs(box, event.bytes);
    box.frames.push_back(event.bytes);
    event.reply = honest_reply(box, event.bytes);
    apply_fault(box, event);
    return event;
}

// Discards the start without touching outputs, frames or the fault plan; only the counter and the
// event tell of it.
line_event drop_pending(box_state& box)
{
    line_event event;
    event.kind = event_kind::incomplete;
    event.bytes = box.pending;
    box.pending.clear();
    ++box.incomplete_frames;
    return event;
}

} // namespace

// Replaces the whole state, so record, pending bytes and fault go too. The start value is stored
// twice because slave may be changed later while slave_default is what box_reset returns to.
void box_init(box_state& box, bool slave)
{
    box = box_state{};
    box.slave_default = slave;
    box.slave = slave;
}

// The flag is passed by value, so it outlives the overwriting of box.
void box_reset(box_state& box) { box_init(box, box.slave_default); }

// Outputs, inputs, the fault plan and a half-received request stay as they are.
void box_clear_record(box_state& box)
{
    box.frames.clear();
    box.stray_bytes = 0;
    box.incomplete_frames = 0;
}

std::size_t request_length(std::uint8_t command)
{
    switch (command) {
    case 0xC1: case 0xC5: case 0xC9: return 2;
    case 0xC2: case 0xC6: case 0xCA: return 3;
    default: return 0;
    }
}

// Reads the box without changing it. With inputs 0x1234 and analog[0] 0x03FF, C6 00 00 on a box
// with a slave gives 34 12 03 FF: inputs low byte first, analog high byte first.
byte_string honest_reply(const box_state& box, const byte_string& request)
{
    const std::uint8_t command = request[0];
    const auto input_low = static_cast<std::uint8_t>(box.inputs & 0xFF);
    // Without a slave box nobody drives inputs 9-16.
    const auto input_high = static_cast<std::uint8_t>(box.slave ? box.inputs >> 8 : 0);
    byte_string reply;
    reply.push_back(input_low);
    if (is_slave_frame(command))
        reply.push_back(input_high);
    if (is_analog_frame(command)) {
        // All 16 bits go out, with no clamp: 0x0400 is sent as 04 00.
        const std::uint16_t value = box.analog[analog_channel(command)];
        reply.push_back(static_cast<std::uint8_t>(value >> 8));
        reply.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
    return reply;
}

std::vector<line_event> box_expire(box_state& box, std::uint64_t now_us)
{
    std::vector<line_event> events;
    // Dropped at exactly the time box_deadline reports, not one microsecond later. The subtraction
    // is unsigned, so now_us must not lie before pending_since_us.
    if (!box.pending.empty() && now_us - box.pending_since_us >= incomplete_after_us)
        events.push_back(drop_pending(box));
    return events;
}

std::vector<line_event> box_receive(box_state& box, const std::uint8_t* data,
                                    std::size_t size, std::uint64_t now_us)
{
    // Must come before the new bytes are read, or they would complete a request that has already
    // run out of time.
    std::vector<line_event> events = box_expire(box, now_us);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        // Only a byte that opens a request is judged as a command; later ones are data, whatever
        // their value.
        if (box.pending.empty()) {
            if (request_length(byte) == 0) {
                ++box.stray_bytes;
                line_event event;
                event.kind = event_kind::stray;
                event.bytes = {byte};
                events.push_back(event);
                continue;
            }
            // Set by the command byte alone, so further bytes do not extend the time allowed.
            box.pending_since_us = now_us;
        }
        box.pending.push_back(byte);
        // complete_frame empties pending, so the next byte in the same call can open another
        // request.
        if (box.pending.size() == request_length(box.pending[0]))
            events.push_back(complete_frame(box));
    }
    return events;
}

bool box_deadline(const box_state& box, std::uint64_t& when_us)
{
    // when_us is left untouched in this case.
    if (box.pending.empty())
        return false;
    when_us = box.pending_since_us + incomplete_after_us;
    return true;
}

std::vector<timed_byte> schedule_reply(const byte_string& reply,
                                       std::size_t request_size,
                                       std::uint64_t now_us, unsigned delay_ms,
                                       bool pace)
{
    std::vector<timed_byte> out;
    // Widened before multiplying, so a long delay cannot overflow unsigned.
    const std::uint64_t start = now_us + std::uint64_t{delay_ms} * 1000;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        // A byte is in at the far end once its stop bit is: the request's
        // bytes first, then this reply byte and all before it.
        const std::uint64_t due = pace ? start + wire_time_us(request_size + i + 1) : start;
        out.push_back({due, reply[i]});
    }
    return out;
}

// Works on its own copy, so the caller's schedule is unchanged. period_us is a divisor and must
// not be 0.
std::vector<timed_byte> through_adapter(std::vector<timed_byte> bytes, std::uint64_t origin_us,
                                        std::uint64_t period_us)
{
    for (timed_byte& b : bytes) {
        // A byte due before the first tick waits for it; the plain unsigned difference would wrap.
        const std::uint64_t since = b.due_us > origin_us ? b.due_us - origin_us : 0;
        // Rounds up to whole periods. With origin 5000 and period 16000, a byte due at 5208 has
        // waited 208, which rounds to one period: 21000.
        b.due_us = origin_us + (since + period_us - 1) / period_us * period_us;
    }
    return bytes;
}

// Two bits a motor, motor 1 lowest. In 0x8121 motor 3 is shifted down by 4, leaving 2. A motor of
// 0 would make the shift count wrap.
unsigned motor_direction(std::uint16_t output_word, unsigned motor)
{
    return (output_word >> (2 * (motor - 1))) & 3u;
}

// Needs a complete request, since it reads the output bytes unchecked.
std::string describe_request(const byte_string& request)
{
    const std::uint8_t command = request[0];
    const bool slave = is_slave_frame(command);
    std::string text = is_analog_frame(command)
                           ? "analog " + std::to_string(analog_channel(command))
                           : std::string("digital");
    text += slave ? ", master+slave, outputs" : ", master, outputs";
    std::uint16_t word = request[1];
    if (slave)
        word = static_cast<std::uint16_t>(word | (request[2] << 8));
    // A master frame says nothing about motors 5-8, so they are left out rather than shown as off.
    const unsigned motors = slave ? 8 : 4;
    bool any = false;
    for (unsigned m = 1; m <= motors; ++m) {
        const unsigned direction = motor_direction(word, m);
        if (direction == 0)
            continue;
        any = true;
        text += " M" + std::to_string(m) + "=" + (direction == 3 ? std::string("1+2")
                                                               : std::to_string(direction));
    }
    if (!any)
        text += " off";
    return text;
}

std::string describe_fault(const fault_plan& fault)
{
    std::string text = fault_name(fault);
    if (fault.kind == fault_kind::none)
        return text;
    if (fault.frames == 0)
        return text + ", until cleared";
    return text + ", " + std::to_string(fault.frames) + (fault.frames == 1 ? " frame left" : " frames left");
}

std::string hex_spaced(const byte_string& bytes)
{
    std::string text;
    // Two digits and the closing zero.
    char two[3];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        if (i > 0)
            text += ' ';
        text += two;
    }
    return text;
}

std::string hex_compact(const byte_string& bytes)
{
    std::string text;
    char two[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        text += two;
    }
    return text;
}
