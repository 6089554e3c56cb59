// Panel drawing and keys. Plain ANSI escapes: home the cursor, write the
// lines, clear what is left of each; no curses, so it runs in any terminal
// and in a plain log when stdout is not one.
#include "panel.h"

#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

// Turns the box state into one screenful of text and turns single key presses into edits of that
// state. panel_text only builds a string and panel_draw writes it out, so the layout can be had
// without a terminal. panel_key edits the box in place, and its result tells the caller whether
// anything changed or the user wants to leave. panel_start and panel_stop form a pair around this,
// sharing the saved terminal mode.
struct termios saved_mode;
bool mode_saved = false;

// A key's position is its offset from input 9: 'q' at 0 flips bit 8, 'i' at 7 flips bit 15.
const char slave_input_keys[] = "qwertyui";
constexpr int analog_step = 16;

std::string motor_cell(unsigned direction)
{
    // Every cell is three characters wide, so the columns stay put when a motor changes.
    switch (direction) {
    case 0: return "off";
    case 1: return " 1 ";
    case 2: return " 2 ";
    default: return "1+2";
    }
}

std::uint16_t step(std::uint16_t value, int by)
{
    // The sum is taken in int so it can leave the 16-bit range before clamping: 10 - 16 gives -6,
    // hence 0, instead of wrapping to 65530.
    const int stepped = value + by;
    if (stepped < 0)
        return 0;
    if (stepped > 65535)
        return 65535;
    return static_cast<std::uint16_t>(stepped);
}

} // namespace

std::string panel_text(const box_state& box, const std::string& line_text,
                       bool line_up)
{
    const char* end_of_line = "\x1b[K\r\n";
    std::string text = "\x1b[H";
    text += "box simulator  line " + line_text + (line_up ? "" : "  (HUNG UP)") + end_of_line;
    text += end_of_line;

    text += "motors   ";
    for (unsigned m = 1; m <= 8; ++m) {
        text += "M" + std::to_string(m) + " " + motor_cell(motor_direction(box.output_word, m)) + "  ";
        if (m == 4)
            text += "| ";
    }
    text += end_of_line;

    // '#' closed, '.' open; a gap between master and slave inputs.
    text += "inputs   ";
    for (unsigned n = 1; n <= 16; ++n) {
        // Input n sits in bit n-1, so input 9 is bit 8.
        text += (box.inputs >> (n - 1)) & 1 ? '#' : '.';
        if (n == 8)
            text += "  ";
    }
    text += box.slave ? "   (1-8 master, 9-16 slave)" : "   (1-8 master, no slave box)";
    text += end_of_line;

    text += "analog   0: " + std::to_string(box.analog[0]) +
            "   1: " + std::to_string(box.analog[1]) + end_of_line;
    text += "frames   " + std::to_string(box.frames.size()) +
            "   stray bytes " + std::to_string(box.stray_bytes) +
            "   incomplete " + std::to_string(box.incomplete_frames) + end_of_line;
    text += "fault    " + describe_fault(box.fault) + end_of_line;
    text += end_of_line;
    text += "keys: 1-8 and q-i flip inputs 1-16, a/z s/x analog 0/1 +/-16, Q quits";
    text += end_of_line;
    // Clears everything below the last line, where older output could remain.
    text += "\x1b[J";
    return text;
}

key_effect panel_key(box_state& box, char key)
{
    // Raw mode swallows the terminal's interrupt key, so Ctrl-C quits here.
    if (key == 'Q' || key == 0x03)
        return key_effect::quit;
    if (key >= '1' && key <= '8') {
        box.inputs ^= static_cast<std::uint16_t>(1u << (key - '1'));
        return key_effect::changed;
    }
    // strchr also finds the terminating null, so a zero key would otherwise count as a change.
    if (key != '\0') {
        if (const char* at = std::strchr(slave_input_keys, key)) {
            box.inputs ^= static_cast<std::uint16_t>(1u << (8 + (at - slave_input_keys)));
            return key_effect::changed;
        }
    }
    switch (key) {
    case 'a': box.analog[0] = step(box.analog[0], analog_step); return key_effect::changed;
    case 'z': box.analog[0] = step(box.analog[0], -analog_step); return key_effect::changed;
    case 's': box.analog[1] = step(box.analog[1], analog_step); return key_effect::changed;
    case 'x': box.analog[1] = step(box.analog[1], -analog_step); return key_effect::changed;
    default: return key_effect::none;
    }
}

void panel_start()
{
    // mode_saved is set only once the mode was really read, so panel_stop never applies an
    // unfilled one.
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_mode) == 0) {
        mode_saved = true;
        struct termios mode = saved_mode;
        // Raw also stops output processing: the panel writes its own \r\n.
        cfmakeraw(&mode);
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    std::fputs("\x1b[2J\x1b[?25l", stdout);
    std::fflush(stdout);
}

void panel_stop()
{
    std::fputs("\x1b[?25h\r\n", stdout);
    std::fflush(stdout);
    if (mode_saved)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    mode_saved = false;
}

void panel_draw(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The text ends in an escape, not a newline, so it could sit in the buffer without a flush.
    std::fflush(stdout);
}
