/*
 * The line-preserving rewrite of comZendro.INI. Sections and keys match
 * without regard to case and blanks around them, as the profile reader
 * matches them.
 */
#include "ini_rewrite.h"

#include <vector>

namespace {

// Strips blanks and tabs only. A carriage return would stay and make an empty line look filled, so
// rewrite_ini takes it off each line before set_key sees it.
std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Folds just the ASCII letters a to z, whatever the locale; other bytes, such as umlauts, must
// match exactly.
bool same_name(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

/* the section a line opens, or false */
bool section_of(const std::string& line, std::string& section)
{
    const std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[')
        return false;
    const auto close = t.find(']');
    if (close == std::string::npos)
        return false;
    // For "[Port]" close is 5, so the four characters from position 1 give "Port"; text behind the
    // bracket is ignored.
    section = trim(t.substr(1, close - 1));
    return true;
}

bool key_of(const std::string& line, std::string& key, std::string& value)
{
    const std::string t = trim(line);
    if (t.empty() || t[0] == ';')
        return false;
    // Splits at the first '=', so a value may itself contain one.
    const auto eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = trim(line.substr(0, eq));
    value = line.substr(eq + 1);
    return true;
}

void set_key(std::vector<std::string>& lines, const std::string& section, const std::string& key,
             const std::string& value)
{
    const std::string entry = key + "=" + value;
    size_t i = 0;
    std::string s;
    for (; i < lines.size(); ++i)
        if (section_of(lines[i], s) && same_name(s, section))
            break;
    // No such section: it goes at the end, set off by one empty line unless the file is empty or
    // already ends in a blank one.
    if (i == lines.size()) {
        if (!lines.empty() && !trim(lines.back()).empty())
            lines.push_back("");
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
        return;
    }
    // Starting at the header puts the entry directly below it when the section is empty; blank
    // lines before the next section stay behind the new entry.
    size_t last = i;   /* the section's last line that is not blank */
    for (size_t j = i + 1; j < lines.size(); ++j) {
        if (section_of(lines[j], s))
            break;
        std::string k, old;
        if (key_of(lines[j], k, old) && same_name(k, key)) {
            lines[j] = entry;
            // A remark behind the old value moves to its own line above the entry: "Name=COM1 ;
            // Saal" becomes "; Saal", then the new entry. The insert shifts the later lines, which
            // does no harm because the search ends here, at the first match.
            const auto semicolon = old.find(';');
            if (semicolon != std::string::npos)
                lines.insert(lines.begin() + static_cast<long>(j), trim(old.substr(semicolon)));
            return;
        }
        if (!trim(lines[j]).empty())
            last = j;
    }
    lines.insert(lines.begin() + static_cast<long>(last + 1), entry);
}

}

std::string rewrite_ini(const std::string& old_content, const std::string& name, const std::string& slave)
{
    std::string text = old_content;
    // Left in place, the byte order mark would stand before a '[' on the first line; section_of
    // would miss that header and set_key would append the section again.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::vector<std::string> lines;
    size_t start = 0;
    // A final line break adds no empty line: after "a\r\n" start equals the size and the loop
    // ends.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    /* an empty value leaves its key as the file has it: the setup's
       /PORT without /SLAVE changes the port alone */
    if (!name.empty())
        set_key(lines, "Port", "Name", name);
    if (!slave.empty())
        set_key(lines, "Konfiguration", "Slave", slave);
    std::string out;
    for (const auto& line : lines)
        out += line + "\r\n";
    return out;
}
