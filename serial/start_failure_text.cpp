/*
 * The failed start's message; see start_failure_text.h. Each line is a
 * template of our own in which "%s" stands for the port and "%lu" for the
 * error number: only these templates are read for those marks, the port
 * and the path are copied as they are.
 */
#include "start_failure_text.h"

#include <string.h>

namespace {

const char first_line[] = "Problem beim Start von comZendro v1.3";
const char line_break[] = "\r\n";

const char absent_line[] = "%s gibt es nicht. Ist der USB-Seriell-Adapter eingesteckt?";
const char in_use_line[] = "%s wird schon benutzt, vielleicht von einem zweiten Karvi-Fenster.";
const char dialout_line[] = "%s darf nicht ge\xF6" "ffnet werden: geh\xF6rt der Linux-Benutzer zur Gruppe dialout?";
const char not_opened_line[] = "%s l\xE4sst sich nicht \xF6" "ffnen (Fehler %lu).";
const char not_set_up_line[] = "%s l\xE4sst sich nicht als serieller Anschluss einstellen (Fehler %lu).";
const char no_reply_line[] = "An %s antwortet kein Interface. Ist es eingeschaltet und das Kabel fest?";
const char no_port_line[] = "In den Einstellungen steht kein Anschluss.";
const char settings_head[] = "Einstellungen: ";
const char settings_missing_tail[] = " (Datei fehlt)";
const char cut_mark[] = "...";

/* A port name longer than any COM name is cut here, so the reason line
   always fits. */
const size_t port_limit = 64;

const unsigned long error_file_not_found = 2, error_path_not_found = 3, error_access_denied = 5,
                    error_sharing_violation = 32;

/* Appends to a fixed buffer, never past its end. One small function that
   every part of the text goes through, which keeps the driver small. */
struct text_out {
    char* text;
    size_t size;
    size_t used;
};

__attribute__((noinline)) void add(text_out& out, const char* s, size_t n)
{
    for (size_t i = 0; i < n && out.used + 1 < out.size; ++i)
        out.text[out.used++] = s[i];
    out.text[out.used] = '\0';
}

void add(text_out& out, const char* s)
{
    add(out, s, strlen(s));
}

void add_number(text_out& out, unsigned long value)
{
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count != 0)
        add(out, &digits[--count], 1);
}

/* the template with the port and the number put in as data */
void fill(text_out& out, const char* line, const char* port, unsigned long number)
{
    for (const char* p = line; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            add(out, port, strnlen(port, port_limit));
            ++p;
        } else if (p[0] == '%' && p[1] == 'l' && p[2] == 'u') {
            add_number(out, number);
            p += 2;
        } else {
            add(out, p, 1);
        }
    }
}

const char* reason_line(const start_failure& f)
{
    switch (f.kind) {
    case start_no_port_name: return no_port_line;
    case start_lock_held: return in_use_line;
    case start_not_set_up: return not_set_up_line;
    case start_no_reply: return no_reply_line;
    case start_not_opened: break;
    }
    if (f.error == error_file_not_found || f.error == error_path_not_found)
        return absent_line;
    if (f.error == error_access_denied || f.error == error_sharing_violation)
        return f.under_wine ? dialout_line : in_use_line;
    return not_opened_line;
}

}

void start_failure_text(const start_failure& failure, char* text)
{
    text_out out = {text, start_failure_text_size, 0};
    text[0] = '\0';
    add(out, first_line);
    add(out, line_break);
    fill(out, reason_line(failure), failure.port ? failure.port : "", failure.error);
    add(out, line_break);
    add(out, settings_head);
    const char* path = failure.settings_file ? failure.settings_file : "";
    const size_t length = strnlen(path, shown_path_limit + 1);
    if (length > shown_path_limit) {
        add(out, path, shown_path_limit);
        add(out, cut_mark);
    } else {
        add(out, path, length);
    }
    if (failure.settings_missing)
        add(out, settings_missing_tail);
}

bool settings_path_is_bare(const char* ini_path)
{
    for (const char* p = ini_path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            return false;
    return ini_path[0] != '\0';
}

void settings_file_in_folder(const char* folder, const char* ini_path, char* out, size_t size)
{
    text_out o = {out, size, 0};
    out[0] = '\0';
    const size_t n = strlen(folder);
    add(o, folder, n);
    if (n == 0 || folder[n - 1] != '\\')
        add(o, "\\");
    add(o, ini_path);
}
