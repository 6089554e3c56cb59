/*
 * Reading and writing the carried-over options. Each option is one word
 * of the command line; a value keeps its letters and digits only.
 */
#include "start_options.h"

namespace {

std::string plain(const std::string& value)
{
    std::string t;
    for (char c : value)
        if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) && t.size() < 16)
            t += c;
    return t;
}

bool starts_with(const std::string& word, const char* prefix, std::string* rest)
{
    const std::string p = prefix;
    if (word.compare(0, p.size(), p) != 0)
        return false;
    *rest = word.substr(p.size());
    return true;
}

}

start_options parse_start_options(const char* command_line)
{
    start_options o;
    const std::string line = command_line ? command_line : "";
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        size_t end = line.find(' ', at);
        if (end == std::string::npos)
            end = line.size();
        const std::string word = line.substr(at, end - at);
        at = end;
        std::string rest;
        if (word == "/neustart")
            o.restarted = true;
        else if (starts_with(word, "/anschluss:", &rest)) {
            o.has_port = true;
            o.port = plain(rest);
        } else if (starts_with(word, "/slave:", &rest))
            o.slave = rest == "2" ? 2 : rest == "1" ? 1 : 0;
        else if (starts_with(word, "/gefunden:", &rest)) {
            size_t from = 0;
            while (from <= rest.size()) {
                size_t comma = rest.find(',', from);
                if (comma == std::string::npos)
                    comma = rest.size();
                const std::string port = plain(rest.substr(from, comma - from));
                if (!port.empty() && o.found.size() < 64)
                    o.found.push_back(port);
                from = comma + 1;
            }
        }
    }
    return o;
}

std::string restart_arguments(const std::string& port, int slave, const std::vector<std::string>& found)
{
    std::string t = "/neustart /anschluss:" + plain(port);
    if (slave == 1 || slave == 2)
        t += " /slave:" + std::to_string(slave);
    if (!found.empty()) {
        t += " /gefunden:";
        for (size_t i = 0; i < found.size(); ++i)
            t += (i ? "," : "") + plain(found[i]);
    }
    return t;
}
