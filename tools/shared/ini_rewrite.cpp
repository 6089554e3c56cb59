/*
 * The line-preserving rewrite of comZendro.INI, on the profile reader's
 * own rules for lines, sections and keys (ini_text), and its keys
 * (driver_ini.h).
 */
#include "ini_rewrite.h"

#include <vector>

#include "driver_ini.h"
#include "ini_text.h"

namespace {

bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

void set_key(std::vector<std::string>& lines, const ini_setting& setting, const std::string& value)
{
    const std::string section = setting.section, key = setting.key;
    const std::string entry = key + "=" + value;
    size_t i = 0;
    std::string s;
    for (; i < lines.size(); ++i)
        if (ini_section_of(lines[i], s) && ini_same_name(s, section))
            break;
    if (i == lines.size()) {
        if (!lines.empty() && !blank(lines.back()))
            lines.push_back("");
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
        return;
    }
    size_t last = i;   /* the section's last line that is not blank */
    for (size_t j = i + 1; j < lines.size(); ++j) {
        if (ini_section_of(lines[j], s))
            break;
        std::string k, old;
        bool has_value = false;
        if (ini_key_of(lines[j], k, old, has_value) && ini_same_name(k, key)) {
            lines[j] = entry;
            const auto semicolon = old.find(';');
            if (semicolon != std::string::npos) {
                const auto end = old.find_last_not_of(" \t");
                lines.insert(lines.begin() + static_cast<long>(j), old.substr(semicolon, end + 1 - semicolon));
            }
            return;
        }
        if (!blank(lines[j]))
            last = j;
    }
    lines.insert(lines.begin() + static_cast<long>(last + 1), entry);
}

}

std::string rewrite_ini(const std::string& old_content, const std::string& name, const std::string& slave)
{
    std::vector<std::string> lines =
        ini_lines(old_content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? old_content.substr(3) : old_content);
    /* an empty value leaves its key as the file has it: the setup's
       /PORT without /SLAVE changes the port alone */
    if (!name.empty())
        set_key(lines, port_setting, name);
    if (!slave.empty())
        set_key(lines, slave_setting, slave);
    size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    std::string out;
    out.reserve(size);
    for (const auto& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}
