// Control commands: words split at blanks, numbers checked against their
// range, so that a typo in a test's command comes back as "err" at once
// instead of as a box that quietly behaves differently than the test meant.
#include "control.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// Turns one control line into a control_command and carries that command out on a box_state.
// parse_control splits the line, deals with the word "second" and hands the rest to parse_words,
// which picks the kind, checks the arguments and leaves fault plans to parse_fault. These three
// return an empty string on success and a reason otherwise. A refused line can leave the command
// partly filled, so it is fit for apply_control only after an empty result. apply_control changes
// the box or formats its record, and answers plain "ok" for kinds that act on a line.
constexpr std::size_t longest_byte_string = 256;

// Extraction skips runs of whitespace, so "  reset  " gives one word and a blank line gives an
// empty vector, never an empty word.
std::vector<std::string> split_words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parse_decimal(const std::string& text, unsigned limit, unsigned& value)
{
    // Six digits keep n at 999999 or less, so the sum below cannot overflow. Leading zeros count
    // too: "0000001" is refused.
    if (text.empty() || text.size() > 6)
        return false;
    unsigned long n = 0;
    for (char c : text) {
        // A sign is not a digit, so "-1" fails here and cannot wrap to a large unsigned value.
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n > limit)
        return false;
    // The caller's value is written only once all checks have passed.
    value = static_cast<unsigned>(n);
    return true;
}

// An input word: 1-4 hex digits, "0x" allowed in front.
bool parse_word(std::string text, unsigned& value)
{
    // The prefix does not count towards the four digits, so "0x00A5" passes. A bare "0x" is not
    // stripped and then fails at the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = text.substr(2);
    if (text.empty() || text.size() > 4)
        return false;
    // Here the result is built in place: "12G4" returns false but leaves 0x12 in value.
    value = 0;
    for (char c : text) {
        const int d = hex_digit(c);
        if (d < 0)
            return false;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return true;
}

std::string parse_fault(const std::vector<std::string>& words, fault_plan& fault)
{
    const std::string usage = "fault none | silent N | partial K N | late MS N | garbage HEX N";
    const std::string kind = words.size() > 1 ? words[1] : "";
    // Starting from a default plan keeps the fields that belong to other kinds at their defaults.
    fault = fault_plan{};
    if (kind == "none")
        return words.size() == 2 ? "" : usage;
    // silent takes only the frame count, the others one argument before it.
    const std::size_t expected = kind == "silent" ? 3 : 4;
    // This check must come before words[2] is read. An unknown kind is held to four words as well,
    // and one that has them falls through to the last else.
    if (words.size() != expected)
        return usage;
    if (kind == "silent") {
        fault.kind = fault_kind::silent;
    } else if (kind == "partial") {
        fault.kind = fault_kind::partial;
        if (!parse_decimal(words[2], 255, fault.partial_bytes))
            return "bad byte count";
    } else if (kind == "late") {
        fault.kind = fault_kind::late;
        if (!parse_decimal(words[2], 600000, fault.late_ms))
            return "bad delay";
    } else if (kind == "garbage") {
        fault.kind = fault_kind::garbage;
        if (!parse_hex_bytes(words[2], fault.garbage))
            return "bad hex bytes";
    } else {
        return usage;
    }
    // The count is the last word for every kind that gets here: words[2] for silent, words[3] for
    // the others.
    if (!parse_decimal(words.back(), 999999, fault.frames))
        return "bad frame count";
    return "";
}

// Needs at least one word, because words[0] is read unchecked; parse_control tests for that before
// both of its calls.
std::string parse_words(const std::vector<std::string>& words, control_command& command)
{
    const std::string& name = words[0];
    const std::size_t n = words.size();

    struct bare_command { const char* name; control_kind kind; };
    static const bare_command bare[] = {
        {"reset", control_kind::reset},     {"hangup", control_kind::hangup},
        {"frames", control_kind::frames},   {"count", control_kind::count},
        {"outputs", control_kind::outputs}, {"stray", control_kind::stray},
        {"incomplete", control_kind::incomplete}, {"clear", control_kind::clear},
        {"drain", control_kind::drain},     {"unplug", control_kind::unplug},
    };
    for (const bare_command& b : bare) {
        if (name == b.name) {
            command.kind = b.kind;
            return n == 1 ? "" : "unexpected argument";
        }
    }
    if (name == "inputs") {
        command.kind = control_kind::inputs;
        // The word count is tested first, so the short circuit keeps words[1] from being read when
        // it is missing.
        if (n != 2 || !parse_word(words[1], command.value))
            return "inputs HEX (0-FFFF)";
        return "";
    }
    if (name == "analog") {
        command.kind = control_kind::analog;
        // The limit of 1 on the channel is what lets apply_control use it as an array index.
        if (n != 3 || !parse_decimal(words[1], 1, command.channel) ||
            !parse_decimal(words[2], 65535, command.value))
            return "analog CH VALUE (CH 0 or 1, VALUE 0-65535)";
        return "";
    }
    if (name == "slave") {
        command.kind = control_kind::slave;
        if (n != 2 || (words[1] != "on" && words[1] != "off"))
            return "slave on|off";
        command.on = words[1] == "on";
        return "";
    }
    if (name == "fault") {
        command.kind = control_kind::fault;
        return parse_fault(words, command.fault);
    }
    if (name == "line") {
        // Any second word selects line_up for the moment; the next line then refuses everything
        // but "up", "line down" included.
        command.kind = n == 1 ? control_kind::line_state : control_kind::line_up;
        return n == 1 || (n == 2 && words[1] == "up") ? "" : "line | line up";
    }
    if (name == "send") {
        command.kind = control_kind::send;
        if (n != 2 || !parse_hex_bytes(words[1], command.bytes))
            return "send HEX";
        return "";
    }
    return "unknown command";
}

} // namespace

bool parse_hex_bytes(const std::string& text, byte_string& bytes)
{
    // An even length makes text[i + 1] valid in the loop. The limit counts bytes, so up to 512
    // digits pass.
    if (text.empty() || text.size() % 2 != 0 || text.size() > 2 * longest_byte_string)
        return false;
    // Bytes are stored as they are decoded, so "C1ZZ" returns false with C1 already in the vector.
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hex_digit(text[i]);
        const int low = hex_digit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

std::string parse_control(const std::string& line, control_command& command)
{
    std::vector<std::string> words = split_words(line);
    if (words.empty())
        return "empty line";
    // Clears what an earlier line left in a reused command. An empty line returns before this and
    // leaves the command untouched.
    command = control_command{};
    if (words[0] != "second")
        return parse_words(words, command);
    // command.second stays false for these two: they act on the line, and "second up" must work
    // while no second box is there.
    if (words.size() == 2 && (words[1] == "up" || words[1] == "down")) {
        command.kind = words[1] == "up" ? control_kind::second_up : control_kind::second_down;
        return "";
    }
    // Without its first word the line parses like one for the first box, with the same checks and
    // error texts.
    words.erase(words.begin());
    if (words.empty())
        return "second up | second down | second COMMAND";
    const std::string error = parse_words(words, command);
    if (!error.empty())
        return error;
    // Reached only by well-formed commands: "second hangup" is refused here, while "second inputs"
    // has already failed with the usage of inputs.
    switch (command.kind) {
    case control_kind::inputs: case control_kind::analog: case control_kind::slave: case control_kind::fault:
    case control_kind::frames: case control_kind::count: case control_kind::outputs: case control_kind::stray:
    case control_kind::incomplete: case control_kind::clear:
        command.second = true;
        return "";
    default:
        return "second: a box command only";
    }
}

// Does not look at command.second; the caller passes the box that is meant.
std::string apply_control(box_state& box, const control_command& command)
{
    switch (command.kind) {
    case control_kind::reset:
        box_reset(box);
        break;
    case control_kind::inputs:
        // parse_word allows four hex digits at most, so the cast loses nothing.
        box.inputs = static_cast<std::uint16_t>(command.value);
        break;
    case control_kind::analog:
        // The channel is not checked again here; it must be 0 or 1.
        box.analog[command.channel] = static_cast<std::uint16_t>(command.value);
        break;
    case control_kind::slave:
        box.slave = command.on;
        break;
    case control_kind::fault:
        box.fault = command.fault;
        break;
    case control_kind::clear:
        box_clear_record(box);
        break;
    case control_kind::frames: {
        std::string answer = "ok " + std::to_string(box.frames.size());
        for (const byte_string& frame : box.frames)
            answer += " " + hex_compact(frame);
        return answer;
    }
    case control_kind::count:
        return "ok " + std::to_string(box.frames.size());
    case control_kind::stray:
        return "ok " + std::to_string(box.stray_bytes);
    case control_kind::incomplete:
        return "ok " + std::to_string(box.incomplete_frames);
    case control_kind::outputs: {
        char word[8];
        // Zeros pad the word to four digits, so 0 is answered as "ok 0000".
        std::snprintf(word, sizeof word, "%04X", box.output_word);
        return std::string("ok ") + word;
    }
    case control_kind::hangup:
    case control_kind::unplug:
    case control_kind::line_up:
    case control_kind::line_state:
    case control_kind::second_up:
    case control_kind::second_down:
    case control_kind::send:
    case control_kind::drain:
        break;
    }
    // run_control_line compares the answer with exactly "ok" to decide whether send and drain must
    // wait for the line, so another text here would let their answers out early.
    return "ok";
}
