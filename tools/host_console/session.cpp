/*
 * The session loop; see session.h. Each command is exactly one export call,
 * made as the host makes it; the console adds no call of its own (it does
 * not, say, read the output state back), so what a driver does per command
 * is what a trace of the line or of the vendor library shows.
 */
#include "session.h"

#include <memory>
#include <string>

#include <windows.h>

#include "command_line.h"
#include "console_output.h"
#include "message_catcher.h"
#include "result_text.h"

const char* current_command = nullptr;

namespace {

std::string read_line(FILE* input, bool& ended)
{
    std::string line;
    int c;
    while ((c = fgetc(input)) != EOF && c != '\n')
        line += static_cast<char>(c);
    ended = c == EOF && line.empty();
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string seconds_since(DWORD start)
{
    char text[32];
    snprintf(text, sizeof text, "%.2f s", (GetTickCount() - start) / 1000.0);
    return text;
}

/* Makes the call and says what came back. */
std::string call_driver(driver_library& driver, const parsed_line& c)
{
    /* the host passes a list as the address of its text, zero-terminated */
    const char* list = c.list_text.c_str();
    const int32_t n = c.numbers[0];
    switch (c.ordinal) {
    case 1:
        driver.vorbereitung();
        return "done";
    case 2:
        c.is_list ? driver.einschalten(list) : driver.einschalten(n);
        return "done";
    case 3:
        c.is_list ? driver.ausschalten(list) : driver.ausschalten(n);
        return "done";
    case 4:
        return input_word_text(driver.allesaus());
    case 5:
        return input_word_text(driver.motor(n, c.numbers[1]));
    case 6:
        return output_word_text(driver.ausgangzustand());
    case 7:
        return switch_text(c.is_list ? driver.schalter(list) : driver.schalter(n));
    case 8:
        return analog_text(driver.sensor(n));
    case 9:
        return analog_text(driver.poti(n));
    case 10: {
        const DWORD start = GetTickCount();
        driver.pause(c.tenths);
        return "done after " + seconds_since(start);
    }
    case 11:
        driver.lpt();
        return "done";
    case 12:
        return std::to_string(driver.gib_fehler());
    }
    return "?";
}

/* "[message] Karvi 2.0: first line", further lines of the text below it */
void print_message(const caught_message& m, const std::string& indent)
{
    std::string head = indent + "[message] " + m.caption + ": ";
    const std::string under(head.size(), ' ');
    std::string text = m.text;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!part.empty() && (part.back() == '\r' || part.back() == ' '))
            part.pop_back();
        print_line((start == 0 ? head : under) + part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    /* the host's boxes have no owner, only OK, no icon: say when one differs */
    if (m.has_owner || !m.ok_only || m.has_icon)
        print_line(under + std::string("(") + (m.has_owner ? "has an owner window; " : "") +
                   (m.ok_only ? "" : "buttons other than OK; ") + (m.has_icon ? "shows an icon; " : "") +
                   "not as the host's boxes are)");
}

}

void run_session(driver_library& driver, FILE* input, const session_options& options)
{
    std::unique_ptr<message_catcher> boxes;
    if (options.print_messages)
        boxes.reset(new message_catcher());
    const std::string indent = options.echo ? "  " : "";

    for (int number = 1;; ++number) {
        if (options.prompt)
            print_text("karvi> ");
        bool ended;
        const std::string line = read_line(input, ended);
        if (ended)
            break;
        if (options.echo)
            print_line(line.empty() ? line : "> " + line, text_encoding::utf8_or_cp1252);

        const parsed_line c = parse_command_line(line);
        if (c.kind == line_kind::quit)
            break;
        if (c.kind == line_kind::help) {
            print_text(command_summary());
            continue;
        }
        if (c.kind == line_kind::bad) {
            const std::string where = options.numbered ? "line " + std::to_string(number) + ": " : "";
            print_line(indent + "error: " + where + c.error, text_encoding::utf8_or_cp1252);
            continue;
        }
        if (c.kind != line_kind::command)
            continue;

        current_command = c.text.c_str();
        const std::string result = call_driver(driver, c);
        current_command = nullptr;
        if (boxes) {
            for (const caught_message& m : boxes->messages)
                print_message(m, indent);
            boxes->messages.clear();
        }
        for (const std::string& v : driver.violations)
            print_line(indent + "[contract] " + v);
        driver.violations.clear();
        print_line(indent + (options.echo ? std::string() : c.text + " ") + "-> " + result,
                   text_encoding::utf8_or_cp1252);
    }
}
