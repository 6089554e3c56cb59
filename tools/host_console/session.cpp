/*
 * The session loop; see session.h. Each command is one export call, made
 * as the host makes it, with two additions of the console's own, both
 * with the serial driver: after a schalter that read 0 it makes one more
 * exchange that changes nothing (motor 1 with the direction ausgangzustand
 * reports), because the driver reads 0 for a box that did not answer too;
 * and at the end of the session it calls allesaus. A trace of the line
 * shows both.
 */
#include "session.h"

#include <memory>
#include <string>

#include <windows.h>

#include "command_line.h"
#include "console_control.h"
#include "console_output.h"
#include "contract_text.h"
#include "driver_exports.h"
#include "message_catcher.h"
#include "result_text.h"
#include "script_reader.h"
#include "slave_setting.h"
#include "warnings.h"

const char* current_command = nullptr;

namespace {

/* A console's keyboard: ReadConsoleW, which Ctrl+C interrupts, so that a
   session waiting at the prompt ends too. */
bool read_console_line(std::string& line)
{
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring wide;
    for (;;) {
        wchar_t buffer[256];
        DWORD got = 0;
        prompt_waiting(true);
        const BOOL read = ReadConsoleW(in, buffer, 256, &got, nullptr);
        prompt_waiting(false);
        if (!read)
            return !wide.empty();
        if (got == 0) {
            /* Ctrl+C: the handler runs on its own thread, soon */
            for (int i = 0; i < 20 && !session_ending(); ++i)
                Sleep(25);
            if (session_ending())
                return false;
            continue;
        }
        wide.append(buffer, got);
        if (!wide.empty() && wide.back() == L'\n')
            break;
    }
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r'))
        wide.pop_back();
    const int n = static_cast<int>(wide.size());
    const int m = WideCharToMultiByte(1252, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    line.assign(static_cast<size_t>(m), '\0');
    if (m > 0)
        WideCharToMultiByte(1252, 0, wide.data(), n, &line[0], m, nullptr, nullptr);
    return true;
}

int next_input_byte(void* input)
{
    return fgetc(static_cast<FILE*>(input));
}

/* what the driver's output word says motor 1 is doing, as a direction; -1
   for both bits, which the driver never sets */
int32_t motor_1_direction(int32_t output_word)
{
    switch (output_word & 3) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 2;
    }
    return -1;
}

/* The serial driver reads 0 both for an open input and for a box that did
   not answer. One more exchange that changes nothing tells them apart:
   motor 1 set to what it already is. */
reply_check check_reply(driver_library& driver)
{
    const int32_t direction = motor_1_direction(driver.ausgangzustand());
    if (direction < 0)
        return reply_check::not_made;
    return driver.motor(1, direction) == static_cast<int32_t>(NO_REPLY) ? reply_check::silent
                                                                         : reply_check::answered;
}

struct session_state {
    driver_library& driver;
    const session_options& options;
    int32_t slave_mode = 0;   /* as the driver holds it: 0 until a vorbereitung */
};

/* Makes the call and says what came back. */
std::string call_driver(session_state& s, const parsed_line& c)
{
    driver_library& driver = s.driver;
    const language lang = s.options.lang;
    const bool serial = s.options.kind == driver_kind::serial;
    /* the USB driver hands on the vendor library's status, no input word */
    const bool usb = s.options.kind == driver_kind::usb;
    /* the host passes a list as the address of its text, zero-terminated */
    const char* list = c.list_text.c_str();
    const int32_t n = c.numbers[0];
    const std::string argument = c.is_list ? c.list_text : std::to_string(n);
    const std::string done = say(lang, "erledigt", "done");
    switch (c.ordinal) {
    case 1:
        driver.vorbereitung();
        /* the driver has just read its settings; read them the same way */
        if (serial)
            s.slave_mode = read_slave_mode();
        return done;
    case 2:
    case 3: {
        const bool on = c.ordinal == 2;
        if (c.is_list)
            on ? driver.einschalten(list) : driver.ausschalten(list);
        else
            on ? driver.einschalten(n) : driver.ausschalten(n);
        if (usb && c.is_list)
            return usb_list_result(c.ordinal, driver_library::address(list), 0, lang);
        if (!c.is_list)
            return switching_result(on, argument, 1, lang);
        if (!serial)
            return switching_result(on, argument, 2, lang);
        /* the motors the serial driver switched: the items it could read
           that name a motor */
        std::string motors;
        size_t count = 0;
        for (int32_t item : list_items_read(c.list_text))
            if (item >= 1 && item <= 8) {
                motors += (motors.empty() ? "" : " ") + std::to_string(item);
                ++count;
            }
        return switching_result(on, motors, count, lang);
    }
    case 4:
        return all_off_result(driver.allesaus(), !usb, lang);
    case 5:
        return motor_result(n, c.numbers[1], driver.motor(n, c.numbers[1]), !usb, lang);
    case 6: {
        const int32_t value = driver.ausgangzustand();
        return usb && (value < 0 || value > 0xFFFF) ? vendor_answer(value, lang) : output_word_text(value, lang);
    }
    case 7: {
        const uint8_t al = c.is_list ? driver.schalter(list) : driver.schalter(n);
        if (usb && c.is_list)
            return usb_list_result(c.ordinal, driver_library::address(list), al, lang);
        const reply_check check = serial && al == 0 ? check_reply(driver) : reply_check::not_made;
        return switch_result(argument, c.is_list, al, check, lang);
    }
    case 8:
        return analog_result(n, driver.sensor(n), !usb, lang);
    case 9:
        return analog_result(n, driver.poti(n), !usb, lang);
    case 10: {
        const DWORD start = GetTickCount();
        pause_running(true);
        driver.pause(c.tenths);
        pause_running(false);
        return pause_result(GetTickCount() - start, lang);
    }
    case 11:
        driver.lpt();
        return done;
    case 12:
        return say(lang, "Fehlerstand ", "") + std::to_string(driver.gib_fehler());
    }
    return "?";
}

/* "[message] Karvi 2.0: first line", further lines of the text below it */
void print_message(const caught_message& m, const std::string& indent, language lang)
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
        print_line(under + "(" + (m.has_owner ? say(lang, "hat ein Besitzerfenster; ", "has an owner window; ") : "") +
                   (m.ok_only ? "" : say(lang, "andere Schaltfl\xE4" "chen als OK; ", "buttons other than OK; ")) +
                   (m.has_icon ? say(lang, "zeigt ein Symbol; ", "shows an icon; ") : "") +
                   say(lang, "anders als die Meldungen von Karvi)", "not as the host's boxes are)"));
}

void report_call(message_catcher* boxes, driver_library& driver, const std::string& indent, language lang)
{
    if (boxes) {
        for (const caught_message& m : boxes->messages)
            print_message(m, indent, lang);
        boxes->messages.clear();
    }
    /* what harms the host, in words; a flag the host masks is no harm */
    for (const contract_breach& b : driver.breaches)
        for (const std::string& text : breach_text(b, delphi_control_word, lang))
            print_line(indent + say(lang, "Achtung: ", "attention: ") + text);
    driver.breaches.clear();
    driver.violations.clear();
}

}

bool run_session(driver_library& driver, FILE* input, const session_options& options)
{
    /* the host's own floating-point settings, under which each call runs */
    driver.control_word = delphi_control_word;
    std::unique_ptr<message_catcher> boxes;
    if (options.print_messages)
        boxes.reset(new message_catcher());
    const std::string indent = options.echo ? "  " : "";
    const language lang = options.lang;
    session_state state{driver, options};
    /* a prompt is only shown to a console's keyboard */
    const bool console = options.prompt;
    script_reader reader;
    reader.get = next_input_byte;
    reader.context = input;
    reader.lang = lang;
    bool called = false, readable = true;
    session_begins();

    for (int number = 1; !session_ending(); ++number) {
        if (options.prompt)
            print_text("karvi> ");
        std::string line;
        if (console) {
            if (!read_console_line(line) || session_ending())
                break;
        } else {
            const read_status status = next_script_line(reader, line);
            if (status == read_status::unreadable) {
                print_line(indent + say(lang, "Fehler: die Eingabe l\xE4sst sich nicht lesen: ",
                                        "error: the input cannot be read: ") + reader.why);
                readable = false;
            }
            if (status != read_status::line || session_ending())
                break;
        }
        if (options.echo)
            print_line(line.empty() ? line : "> " + line);

        const parsed_line c = parse_command_line(line, lang);
        if (c.kind == line_kind::quit)
            break;
        if (c.kind == line_kind::help) {
            print_text(command_summary(lang));
            continue;
        }
        if (c.kind == line_kind::bad) {
            const std::string where =
                options.numbered ? say(lang, "Zeile ", "line ") + std::to_string(number) + ": " : "";
            print_line(indent + say(lang, "Fehler: ", "error: ") + where + c.error);
            continue;
        }
        if (c.kind != line_kind::command)
            continue;

        for (const std::string& w : argument_warnings(c, options.kind, state.slave_mode, lang))
            print_line(indent + say(lang, "Warnung: ", "warning: ") + w);
        current_command = c.text.c_str();
        called = true;
        const std::string result = call_driver(state, c);
        current_command = nullptr;
        report_call(boxes.get(), driver, indent, lang);
        print_line(indent + (options.echo ? std::string() : c.text + " ") + "-> " + result);
    }

    /* no motor is left running, however the session ended */
    if (called) {
        const std::string why = session_ending() ? ending_reason(lang) : say(lang, "Sitzungsende", "end of session");
        current_command = "allesaus";
        const int32_t value = driver.allesaus();
        current_command = nullptr;
        report_call(boxes.get(), driver, indent, lang);
        print_line(indent + "allesaus (" + why + ") -> " +
                   all_off_result(value, options.kind != driver_kind::usb, lang));
    }
    session_switched_off();
    return readable;
}
