/*
 * Decoding comZendro.INI and the profile reader's rules for lines,
 * sections and keys.
 */
#include "ini_text.h"

#include "ascii_case.h"
#include "code_page_1252.h"

namespace {

// The size of the code decides the number of hex digits, four at least: 0x20AC starts at shift 12
// and gives "U+20AC", 0x1F600 starts at 16 and gives "U+1F600".
std::string code_point_name(unsigned code)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string t = "U+";
    for (int shift = code > 0xFFFFF ? 20 : code > 0xFFFF ? 16 : 12; shift >= 0; shift -= 4)
        t += digits[(code >> shift) & 0xF];
    return t;
}

const char save_as_ansi[] = "Öffnen Sie die Datei im Editor und speichern Sie sie mit „Speichern unter“ und der "
                            "Codierung „ANSI“.";

/* UTF-16 LE after its mark into 1252; unknown characters become '?' when
   lenient (as the reader's conversion does), else they stop the decoding */
bool decode_utf16_le(const std::string& bytes, bool lenient, ini_decoded& d)
{
    const size_t n = bytes.size();
    // The mark takes two bytes and every code unit two more, so a whole file has an even count. A
    // lenient run goes on regardless, and the loop's bound i + 1 < n then drops the single last
    // byte.
    if (n % 2 != 0) {
        d.problem = "comZendro.INI ist als Unicode (UTF-16) markiert, hat aber eine ungerade Zahl von Bytes: "
                    "die Datei ist unvollständig. " + std::string(save_as_ansi);
        if (!lenient)
            return false;
    }
    unsigned line = 1;
    for (size_t i = 2; i + 1 < n; i += 2) {
        unsigned code = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (code >= 0xD800 && code <= 0xDFFF) {
            // A pair is a high surrogate (D800 to DBFF) with a low one (DC00 to DFFF) right behind
            // it; i + 3 < n keeps the look at the next unit inside the bytes. In a lenient run a
            // lone half costs one '?', and the unit behind it is decoded by itself.
            const bool pair = code < 0xDC00 && i + 3 < n &&
                              (static_cast<unsigned char>(bytes[i + 3]) & 0xFC) == 0xDC;
            if (!pair) {
                if (lenient) {
                    d.text += '?';
                    continue;
                }
                d.problem = "comZendro.INI ist als Unicode (UTF-16) markiert, enthält in Zeile " +
                            std::to_string(line) + " aber ein halbes Zeichen: so lässt sie sich nicht lesen. " +
                            save_as_ansi;
                return false;
            }
            const unsigned low = static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3]) << 8;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of i skips the low half, which the next round would
            // otherwise take for a lone one.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        // A zero character counts as not convertible, so a strict run stops at it and no null byte
        // gets into the text.
        const int c = code == 0 ? -1 : code_page_1252_byte(code);
        if (c < 0) {
            if (lenient) {
                d.text += '?';
                continue;
            }
            d.problem = "comZendro.INI ist als Unicode (UTF-16) gespeichert und enthält in Zeile " +
                        std::to_string(line) + " das Zeichen " + code_point_name(code) +
                        ", das es in ANSI (Codepage 1252) nicht gibt. Umgeschrieben ginge es verloren. Löschen "
                        "Sie es im Editor, oder ersetzen Sie es, und speichern Sie die Datei mit der Codierung "
                        "„ANSI“.";
            return false;
        }
        // LF alone is counted, so a CR LF moves the line number in the messages on by one, not
        // two.
        if (c == '\n')
            ++line;
        d.text += static_cast<char>(c);
    }
    return true;
}

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

}

ini_decoded decode_ini(const std::string& bytes)
{
    ini_decoded d;
    // The marks are tested before the search for null bytes: UTF-16 text in Latin letters is full
    // of them and would otherwise end as undecodable. An empty file matches no mark and comes out
    // as ini_ansi with an empty text.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        d.encoding = ini_utf8_mark;
        d.text = bytes.substr(3);
    } else if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        d.encoding = ini_utf16_le;
        d.text.reserve(bytes.size() / 2);
        if (!decode_utf16_le(bytes, false, d)) {
            d.rewritable = false;
            // Drops what was converted before the failure, so that no caller takes the first part
            // of a file for the whole.
            d.text.clear();
        }
    } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
        d.encoding = ini_utf16_be;
        d.rewritable = false;
        d.problem = "comZendro.INI ist als „UTF-16 BE“ gespeichert (ältere Editoren nennen es „Unicode Big "
                    "Endian“). In dieser Codierung schreibt das Programm die Datei nicht um. " +
                    std::string(save_as_ansi);
    } else if (bytes.find('\0') != std::string::npos) {
        d.encoding = ini_undecodable;
        d.rewritable = false;
        d.problem = "comZendro.INI enthält Null-Bytes, aber keine Markierung einer Codierung: vielleicht Unicode "
                    "(UTF-16) ohne Markierung. So lässt sie sich nicht lesen und nicht umschreiben. " +
                    std::string(save_as_ansi);
    } else {
        d.text = bytes;
    }
    return d;
}

std::vector<std::string> ini_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    const size_t n = text.size();
    while (start < n) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = n;
        lines.push_back(text.substr(start, end - start));
        // CR LF is stepped over as one end: "a\r\n\r\nb" gives "a", "" and "b". A text that ends
        // in a line end gets no empty line after it, because start has then reached n.
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

bool ini_same_name(const std::string& a, const std::string& b)
{
    // Blanks count here, and ini_section_of does not trim the name it returns, so "[Port ]" is not
    // the section "Port".
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i]))
            return false;
    return true;
}

bool ini_section_of(const std::string& line, std::string& name)
{
    const auto open = line.find_first_not_of(" \t");
    if (open == std::string::npos || line[open] != '[')
        return false;
    const auto close = line.rfind(']');
    if (close == std::string::npos || close < open)
        return false;
    name = line.substr(open + 1, close - open - 1);
    return true;
}

// A header such as "[Port]" would pass here as a key without a value, so callers must ask
// ini_section_of first. " Name = COM4 ;x" gives the key "Name" and the value " COM4 ;x": a
// semicolon makes a comment only as the first character that is not blank.
bool ini_key_of(const std::string& line, std::string& key, std::string& value, bool& has_value)
{
    const std::string t = trim(line);
    if (t.empty() || t[0] == ';')
        return false;
    const auto eq = line.find('=');
    has_value = eq != std::string::npos;
    key = has_value ? trim(line.substr(0, eq)) : t;
    value = has_value ? line.substr(eq + 1) : std::string();
    return true;
}

std::string windows_profile_string(const std::string& bytes, const std::string& section, const std::string& key,
                                   const std::string& default_value, size_t buffer_size)
{
    std::string text;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        ini_decoded d;
        // The result and d.problem are ignored on purpose: a lenient run replaces what it cannot
        // convert and always leaves a text to search.
        decode_utf16_le(bytes, true, d);
        text = d.text;
    } else {
        text = bytes;   /* a UTF-8 mark stays part of the first line */
    }
    std::string value = default_value;
    bool in_section = false, seen_section = false;
    for (const auto& line : ini_lines(text)) {
        std::string name, k, v;
        bool has_value = false;
        if (ini_section_of(line, name)) {
            if (in_section)
                break;   /* only the first section of the name is read */
            in_section = !seen_section && ini_same_name(name, section);
            seen_section = seen_section || in_section;
            continue;
        }
        if (in_section && ini_key_of(line, k, v, has_value) && ini_same_name(k, key)) {
            // The first key of the name settles the answer. With "Name" on one line and
            // "Name=COM4" below it, the default stays and the second line is not looked at.
            if (has_value) {
                value = trim(v);
                // The quotes go after the trimming, so blanks inside them survive. Both ends must
                // be the same quote, and the length check keeps a value that is a single quote
                // character from being taken for a pair.
                if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
                    value = value.substr(1, value.size() - 2);
            }
            break;
        }
    }
    // One character of the buffer is kept for the closing zero: with a buffer_size of 5, "COM12"
    // is cut to "COM1". The default is cut in the same way; a buffer_size of 0 cuts nothing.
    if (buffer_size > 0 && value.size() > buffer_size - 1)
        value.resize(buffer_size - 1);
    return value;
}

std::string section_hidden_by_mark(const std::string& bytes)
{
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0)
        return std::string();
    const auto lines = ini_lines(bytes.substr(3));
    std::string name;
    // Just the first line matters, since the mark spoils no other. If that line is blank or a
    // comment, a header further down is seen as usual and the result is empty.
    if (lines.empty() || !ini_section_of(lines[0], name))
        return std::string();
    return name;
}
