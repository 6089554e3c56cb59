/*
 * Filling Windows' error texts; see system_text.h.
 */
#include "system_text.h"

// Copies the text from left to right, replacing inserts as it goes, then trims the end. The
// argument goes straight to out and is not scanned again, so a '%' in a file name stays. With
// argument a.exe, "%1!s! fehlt." becomes "a.exe fehlt".
std::string fill_inserts(const std::string& text, const std::string& argument)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[i + 1];
        if (next >= '1' && next <= '9') {
            if (next == '1')
                out += argument;
            i += 1;
            /* "%1!s!": a printf format behind the number */
            if (i + 1 < text.size() && text[i + 1] == '!') {
                // Without a closing '!' the first one counts as ordinary text and is copied on the
                // next round.
                const size_t end = text.find('!', i + 2);
                if (end != std::string::npos)
                    i = end;
            }
        } else if (next == '%') {
            out += '%';
            i += 1;
        } else {
            out += text[i];
        }
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}
