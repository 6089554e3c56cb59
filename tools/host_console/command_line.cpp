/*
 * Reading one console line; see command_line.h.
 *
 * A line is words separated by blanks or tabs. A word that starts with '['
 * runs to its matching ']' and may hold blanks: it is a list text, and it is
 * handed to the driver exactly as typed, as the host hands over the text of
 * a Logo list. A '#' outside a list text starts a comment.
 */
#include "command_line.h"

#include <math.h>
#include <stdlib.h>

#include <vector>

namespace {

struct command_info {
    const char* name;
    int ordinal;
    int argument_count;
    argument_kind kinds[2];
    const char* usage;
    const char* meaning;
};

const command_info commands[] = {
    {"vorbereitung", 1, 0, {}, "vorbereitung", "prepare the interface"},
    {"einschalten", 2, 1, {argument_kind::number_or_list}, "einschalten N | [N ...]", "outputs on, direction 1"},
    {"ausschalten", 3, 1, {argument_kind::number_or_list}, "ausschalten N | [N ...]", "outputs off"},
    {"allesaus", 4, 0, {}, "allesaus", "every output off"},
    {"motor", 5, 2, {argument_kind::integer, argument_kind::integer}, "motor N DIRECTION",
     "motor N: 0 off, 1 or 2"},
    {"ausgangzustand", 6, 0, {}, "ausgangzustand", "the output state"},
    {"schalter", 7, 1, {argument_kind::number_or_list}, "schalter N | [N ...]", "is a switch input closed?"},
    {"sensor", 8, 1, {argument_kind::integer}, "sensor CHANNEL", "analog input: 0 the first, else the second"},
    {"poti", 9, 1, {argument_kind::integer}, "poti CHANNEL", "the same as sensor"},
    {"pause", 10, 1, {argument_kind::tenths}, "pause TENTHS", "wait, in tenths of a second; Escape ends it"},
    {"lpt", 11, 0, {}, "lpt", "the parallel-port command"},
    {"gib_fehler", 12, 0, {}, "gib_fehler", "the error state"},
};

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string lower_case(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct words {
    std::vector<std::string> list;
    size_t first = 0, end = 0;    /* where the words start and stop in the line */
    std::string error;
};

words split(const std::string& line)
{
    words w;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && is_blank(line[i]))
            ++i;
        if (i == n || line[i] == '#')
            break;
        const size_t start = i;
        if (line[i] == '[') {
            int depth = 0;
            for (; i < n; ++i) {
                if (line[i] == '[')
                    ++depth;
                else if (line[i] == ']' && --depth == 0)
                    break;
            }
            if (i == n) {
                w.error = "the list text '" + line.substr(start) + "' has no closing ']'";
                return w;
            }
            ++i;
            if (i < n && !is_blank(line[i]) && line[i] != '#') {
                w.error = "text right after the closing ']' of '" + line.substr(start, i - start) + "'";
                return w;
            }
        } else {
            while (i < n && !is_blank(line[i]) && line[i] != '#')
                ++i;
        }
        if (w.list.empty())
            w.first = start;
        w.end = i;
        w.list.push_back(line.substr(start, i - start));
    }
    return w;
}

/* [+-]digits, within the 32-bit signed range */
bool read_integer(const std::string& word, int32_t& value, std::string& error)
{
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    if (i == word.size()) {
        error = "'" + word + "' is not a whole number";
        return false;
    }
    int64_t magnitude = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') {
            error = "'" + word + "' is not a whole number";
            return false;
        }
        if (magnitude <= 0x80000000LL)
            magnitude = magnitude * 10 + (word[i] - '0');
    }
    const int64_t v = negative ? -magnitude : magnitude;
    if (v < INT32_MIN || v > INT32_MAX) {
        error = "'" + word + "' does not fit in 32 bits";
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

/* [+-]digits[.digits] or [+-].digits; no exponent, so nothing reads as a
   NaN and only an absurdly long number as infinite */
bool read_tenths(const std::string& word, double& value, std::string& error)
{
    size_t i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        ++i;
    size_t digits = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
        ++digits;
    if (i < word.size() && word[i] == '.')
        for (++i; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
            ++digits;
    if (digits == 0 || i != word.size()) {
        error = "'" + word + "' is not a decimal number";
        return false;
    }
    value = strtod(word.c_str(), nullptr);
    if (!isfinite(value)) {
        error = "'" + word + "' is too large";
        return false;
    }
    return true;
}

bool read_argument(const command_info& info, int index, const std::string& word, parsed_line& out)
{
    const bool list = word[0] == '[';
    switch (info.kinds[index]) {
    case argument_kind::number_or_list:
        if (list) {
            out.is_list = true;
            out.list_text = word;
            return true;
        }
        if (!read_integer(word, out.numbers[index], out.error)) {
            out.error = "'" + word + "' is neither a number nor a list text (which starts with '[')";
            return false;
        }
        if (out.numbers[index] < smallest_value_argument || out.numbers[index] > largest_value_argument) {
            out.error = word + " is outside -32767..32768, the numbers the host passes as values";
            return false;
        }
        return true;
    case argument_kind::integer:
        if (list) {
            out.error = std::string(info.name) + " takes a number, not a list";
            return false;
        }
        return read_integer(word, out.numbers[index], out.error);
    case argument_kind::tenths:
        if (list) {
            out.error = std::string(info.name) + " takes a number, not a list";
            return false;
        }
        return read_tenths(word, out.tenths, out.error);
    case argument_kind::none:
        break;
    }
    return false;
}

parsed_line bad(const std::string& why)
{
    parsed_line out;
    out.kind = line_kind::bad;
    out.error = why;
    return out;
}

}

parsed_line parse_command_line(const std::string& raw)
{
    std::string line = raw;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const words w = split(line);
    if (!w.error.empty())
        return bad(w.error);
    if (w.list.empty())
        return parsed_line();

    const std::string name = lower_case(w.list[0]);
    const int given = static_cast<int>(w.list.size()) - 1;
    if (name == "quit" || name == "help") {
        if (given != 0)
            return bad(name + " takes no arguments");
        parsed_line out;
        out.kind = name == "quit" ? line_kind::quit : line_kind::help;
        return out;
    }
    for (const command_info& info : commands) {
        if (name != info.name)
            continue;
        if (given != info.argument_count)
            return bad(std::string(info.name) + " takes " + std::to_string(info.argument_count) +
                       (info.argument_count == 1 ? " argument" : " arguments") + " (" + info.usage +
                       "), got " + std::to_string(given));
        parsed_line out;
        out.ordinal = info.ordinal;
        out.argument_count = given;
        out.text = line.substr(w.first, w.end - w.first);
        for (int i = 0; i < given; ++i)
            if (!read_argument(info, i, w.list[i + 1], out))
                return bad(out.error);
        out.kind = line_kind::command;
        return out;
    }
    return bad("unknown command '" + w.list[0] + "' (help lists the commands)");
}

std::string command_summary()
{
    std::string text;
    for (const command_info& info : commands) {
        std::string usage = info.usage;
        usage.resize(26, ' ');
        text += "  " + usage + info.meaning + "\n";
    }
    text += "  quit                      end the session (so does the end of the input)\n"
            "  # ...                     a comment\n";
    return text;
}
