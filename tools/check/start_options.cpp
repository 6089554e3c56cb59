/*
 * Reading and writing the carried-over options. Each option is one word
 * of the command line; a port's value keeps its letters and digits only.
 */
#include "start_options.h"

namespace {

// Letters and digits are tested as ASCII ranges, so the locale has no say. Other characters are
// dropped, not refused: "COM 5;" becomes "COM5", and a value without a letter or digit becomes
// empty. What is left stops at 16 characters.
std::string plain(const std::string& value)
{
    std::string t;
    for (char c : value)
        if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) && t.size() < 16)
            t += c;
    return t;
}

// Writes rest only on a match, so a caller may try one prefix after another with the same string.
// A word shorter than the prefix compares unequal.
bool starts_with(const std::string& word, const char* prefix, std::string* rest)
{
    const std::string p = prefix;
    if (word.compare(0, p.size(), p) != 0)
        return false;
    *rest = word.substr(p.size());
    return true;
}

/* the words of line, for both kinds of text */
template <typename text>
std::vector<text> words_of(const text& line)
{
    // A quote flips the state and stays in the word, so /ordner:"C:\My Dir" /neustart gives two
    // words, the first with both its quotes. A quote left open takes everything to the end of the
    // line into one word.
    std::vector<text> words;
    text word;
    bool quoted = false, in_word = false;
    for (const auto c : line) {
        if (!quoted && (c == ' ' || c == '\t')) {
            if (in_word)
                words.push_back(word);
            word.clear();
            in_word = false;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        word += c;
        in_word = true;
    }
    if (in_word)
        words.push_back(word);
    return words;
}

}

std::vector<std::string> command_words(const std::string& line) { return words_of(line); }

// Unknown words are skipped. When an option is repeated, the last port or slave value wins, while
// the found ports add up.
start_options parse_start_options(const char* command_line)
{
    start_options o;
    for (const std::string& word : command_words(command_line ? command_line : "")) {
        std::string rest;
        if (word == "/neustart")
            o.restarted = true;
        else if (starts_with(word, "/anschluss:", &rest)) {
            // Set even if nothing is left of the value, so an empty port field carried over
            // differs from no port option at all.
            o.has_port = true;
            o.port = plain(rest);
        } else if (starts_with(word, "/slave:", &rest))
            o.slave = rest == "2" ? 2 : rest == "1" ? 1 : 0;
        else if (starts_with(word, "/gefunden:", &rest)) {
            size_t from = 0;
            // With "COM5,COM7" from goes 0, 5, 10 and passes the size 9, which ends the loop.
            // Empty pieces are dropped, and at most 64 ports are kept.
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

std::wstring command_arguments(const std::wstring& command_line)
{
    /* Windows' own rule for the program's name: up to the closing quote
       when it starts with one, else up to the first space or tab */
    size_t at = 0;
    if (!command_line.empty() && command_line[0] == L'"') {
        at = command_line.find(L'"', 1);
        at = at == std::wstring::npos ? command_line.size() : at + 1;
    }
    while (at < command_line.size() && command_line[at] != L' ' && command_line[at] != L'\t')
        ++at;
    while (at < command_line.size() && (command_line[at] == L' ' || command_line[at] == L'\t'))
        ++at;
    return command_line.substr(at);
}

folder_option parse_folder_option(const std::wstring& arguments)
{
    const std::wstring prefix = L"/ordner:";
    folder_option o;
    for (const std::wstring& word : words_of(arguments)) {
        if (word.compare(0, prefix.size(), prefix) != 0)
            continue;
        // Later folders are only counted; value and stray_quote stay those of the first, and count
        // tells the caller of the repeat.
        if (++o.count > 1)
            continue;
        std::wstring value = word.substr(prefix.size());
        // The size test keeps a lone quote from serving as both the opening and the closing one;
        // it stays and sets stray_quote.
        if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
            value = value.substr(1, value.size() - 2);
        o.stray_quote = value.find(L'"') != std::wstring::npos;
        o.value = value;
    }
    return o;
}

std::wstring folder_argument(const std::wstring& folder)
{
    std::wstring f = folder;
    while (!f.empty() && f.back() == L'\\')
        f.pop_back();
    return L"/ordner:\"" + f + L"\"";
}

std::wstring restart_parameters(const std::string& page, const std::string& port, int slave,
                                const std::vector<std::string>& found, const std::wstring& folder)
{
    /* page names and plain port names are ASCII */
    const std::string options = "/seite:" + page + " " + restart_arguments(port, slave, found);
    // Widens char by char, which is right for ASCII only; the folder is therefore added afterwards
    // as wide text.
    std::wstring t(options.begin(), options.end());
    if (!folder.empty())
        t += L" " + folder_argument(folder);
    return t;
}
