/*
 * Reading a script's lines; see script_reader.h.
 */
#include "script_reader.h"

#include <stdint.h>

#include "code_page_1252.h"

namespace {

/* a character code page 1252 cannot hold becomes '?' */
char to_cp1252(uint32_t c)
{
    const int b = code_page_1252_byte(c);
    return b < 0 ? '?' : static_cast<char>(b);
}

/* strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF */
bool decode_utf8(const std::string& bytes, std::string& out)
{
    // After a false return, out may hold the part decoded so far, so callers must not use it.
    out.clear();
    for (size_t i = 0; i < bytes.size();) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        int extra;
        uint32_t c, smallest;
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            // smallest is the lowest code point that needs this many bytes. It exposes overlong
            // forms: C0 80 decodes to 0, which is below 0x80.
            extra = 1, c = b & 0x1F, smallest = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, smallest = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, smallest = 0x10000;
        } else {
            // A continuation byte (80 to BF) or F8 and above cannot start a character.
            return false;
        }
        // The lead byte and its extra bytes must all be there, which keeps bytes[i + k] below
        // inside the string. A lone C3 at the end has 1 <= 1 and fails.
        if (bytes.size() - i <= static_cast<size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            const uint8_t next = static_cast<uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A4 gives 3 << 6 | 0x24 = 0xE4.
            c = c << 6 | (next & 0x3F);
        }
        if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        // A valid character that code page 1252 lacks becomes '?' and does not make the text
        // invalid.
        out += to_cp1252(c);
        i += extra + 1;
    }
    return true;
}

// Hands out the bytes tell_format put back, oldest first, before asking the source for more. Line
// reading has to go through here, or the start of an unmarked file would be lost.
int next_byte(script_reader& r)
{
    if (r.held_count > 0) {
        const int b = r.held[0];
        r.held[0] = r.held[1];
        r.held[1] = r.held[2];
        --r.held_count;
        return b;
    }
    return r.get(r.context);
}

/* looks at the first bytes for a mark; false for UTF-16 BE */
bool tell_format(script_reader& r)
{
    int b[3] = {-1, -1, -1};
    int n = 0;
    b[n++] = r.get(r.context);
    // Reads on only while the bytes could still be a mark, so at most three are taken, as many as
    // held has to take back.
    if (b[0] == 0xFF || b[0] == 0xFE || b[0] == 0xEF)
        b[n++] = r.get(r.context);
    if (b[0] == 0xEF && b[1] == 0xBB)
        b[n++] = r.get(r.context);
    r.format = script_reader::encoding::eight_bit;
    if (b[0] == 0xFF && b[1] == 0xFE) {
        r.format = script_reader::encoding::utf16le;
        return true;
    }
    if (b[0] == 0xFE && b[1] == 0xFF)
        return false;
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        r.format = script_reader::encoding::utf8_marked;
        return true;
    }
    // No mark was found, so these bytes are text and go back in order. A recognised mark is not
    // put back and never shows up in the first line. The end of input (-1) is not held either.
    for (int i = 0; i < n; ++i)
        if (b[i] >= 0)
            r.held[r.held_count++] = b[i];
    return true;
}

/* "Zeile 3" between two parts of a reason */
std::string numbered(const script_reader& r, const char* de_before, const char* de_after, const char* en_before,
                     const char* en_after)
{
    return std::string(say(r.lang, de_before, en_before)) + say(r.lang, "Zeile ", "line ") + std::to_string(r.line_number) +
           say(r.lang, de_after, en_after);
}

read_status unreadable(script_reader& r, const std::string& why)
{
    // A non-empty why also makes the failure permanent, since next_script_line tests it before
    // reading anything.
    r.why = why;
    return read_status::unreadable;
}

read_status eight_bit_line(script_reader& r, std::string& line)
{
    std::string bytes;
    int c = next_byte(r);
    // A CR ends its line at once, and an LF right behind it is dropped on the next call. CR, LF
    // and CR LF therefore each count as one line end, and "a\r\n\r\nb" gives "a", an empty line
    // and "b".
    if (r.after_cr && c == '\n')
        c = next_byte(r);
    r.after_cr = false;
    // Tested before the line is counted, so a file that ends with a line end yields no extra empty
    // line.
    if (c < 0)
        return read_status::end;
    ++r.line_number;
    for (; c >= 0 && c != '\n' && c != '\r'; c = next_byte(r)) {
        // This also stops UTF-16 text without a mark, where plain Latin letters carry a zero byte.
        if (c == 0)
            return unreadable(r, numbered(r, "", " enth\xE4lt ein Nullbyte: das ist keine Textdatei", "",
                                          " holds a zero byte: this is no text file"));
        bytes += static_cast<char>(c);
    }
    r.after_cr = c == '\r';
    // With the mark, bad UTF-8 is an error. Without it, each line is judged by itself and falls
    // back to code page 1252.
    if (r.format == script_reader::encoding::utf8_marked) {
        if (!decode_utf8(bytes, line))
            return unreadable(r, numbered(r, "es ist als UTF-8 gekennzeichnet, aber ", " ist kein g\xFCltiges UTF-8",
                                          "it is marked as UTF-8, but ", " is no valid UTF-8"));
        return read_status::line;
    }
    line = utf8_or_cp1252(bytes);
    return read_status::line;
}

/* one UTF-16 LE code unit, -1 at the end, -2 for a lone byte at the end */
int next_unit(script_reader& r)
{
    // The low byte comes first: E4 00 gives 0x00E4. The two negative results let the caller tell a
    // proper end from a file cut in the middle of a unit.
    const int lo = next_byte(r);
    if (lo < 0)
        return -1;
    const int hi = next_byte(r);
    if (hi < 0)
        return -2;
    return lo | hi << 8;
}

read_status utf16_line(script_reader& r, std::string& line)
{
    line.clear();
    int u = next_unit(r);
    if (r.after_cr && u == '\n')
        u = next_unit(r);
    r.after_cr = false;
    if (u == -1)
        return read_status::end;
    ++r.line_number;
    // Built after the count goes up, so that it names the line being read.
    const std::string broken =
        numbered(r, "es ist als Unicode (UTF-16) gespeichert, aber ", " ist kein g\xFCltiges UTF-16",
                 "it is saved as UTF-16, but ", " is no valid UTF-16");
    for (; u >= 0 && u != '\n' && u != '\r'; u = next_unit(r)) {
        uint32_t c = static_cast<uint32_t>(u);
        // A zero unit, or a low surrogate with no high one before it, makes the line invalid.
        if (c == 0 || (c >= 0xDC00 && c <= 0xDFFF))
            return unreadable(r, broken);
        if (c >= 0xD800 && c <= 0xDBFF) {
            const int low = next_unit(r);
            // The negative results of next_unit fail this test too, so a file that ends inside a
            // pair is reported.
            if (low < 0xDC00 || low > 0xDFFF)
                return unreadable(r, broken);
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
        }
        line += to_cp1252(c);
    }
    // An odd byte at the end is an error, but a plain end (-1) merely closes a last line that has
    // no line end.
    if (u == -2)
        return unreadable(r, broken);
    r.after_cr = u == '\r';
    return read_status::line;
}

}

// Bytes that are not strict UTF-8 come back unchanged: C3 A4 becomes E4, while a lone E4 stays E4.
std::string utf8_or_cp1252(const std::string& bytes)
{
    std::string out;
    return decode_utf8(bytes, out) ? out : bytes;
}

read_status next_script_line(script_reader& r, std::string& line)
{
    // Once a script has failed, each later call fails again with the same reason and reads nothing
    // more.
    if (!r.why.empty())
        return read_status::unreadable;
    // The format is settled on the first call and kept in the reader, so one reader must serve a
    // script from its first byte to its end.
    if (r.format == script_reader::encoding::unknown && !tell_format(r))
        return unreadable(r, say(r.lang,
                                 "es ist als \x84UTF-16 BE\x93 (Unicode Big Endian) gespeichert; speichern Sie es im "
                                 "Editor mit \x84Speichern unter\x93 und der Codierung \x84" "ANSI\x93 oder \x84UTF-8\x93",
                                 "it is saved as UTF-16 BE (big endian); save it as ANSI or UTF-8"));
    line.clear();
    if (r.format == script_reader::encoding::utf16le)
        return utf16_line(r, line);
    return eight_bit_line(r, line);
}
