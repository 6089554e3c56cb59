/*
 * Windows' splitting of a command line (see command_line_split.h). The
 * quote rule is kept as a count of the quotes of the present run: one
 * opens, a second closes, a third is a literal quote and starts over.
 */
#include "command_line_split.h"

namespace {

bool blank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

}

std::vector<command_word> split_command_line(const std::wstring& line)
{
    std::vector<command_word> words;
    size_t at = 0;
    const size_t n = line.size();

    command_word program;
    if (n > 0 && line[0] == L'"') {
        program.quoted = true;
        for (at = 1; at < n && line[at] != L'"'; ++at)
            program.text += line[at];
        if (at < n)
            ++at;   // the closing quote; what follows it starts the next word
    } else {
        for (; at < n && !blank(line[at]); ++at)
            program.text += line[at];
    }
    program.end = at;
    words.push_back(program);

    for (;;) {
        while (at < n && blank(line[at]))
            ++at;
        if (at >= n)
            break;
        command_word word;
        word.begin = at;
        int quotes = 0;          // 1 inside a quoted stretch
        size_t backslashes = 0;  // directly before this character
        for (; at < n; ++at) {
            const wchar_t c = line[at];
            if (c == L'"') {
                word.quoted = true;
                word.text.resize(word.text.size() - backslashes / 2);
                if (backslashes % 2 == 1) {
                    word.text.back() = L'"';   // the last backslash escapes it
                } else if (++quotes == 3) {
                    word.text += L'"';
                    quotes = 0;
                }
                backslashes = 0;
                continue;
            }
            if (quotes == 2)
                quotes = 0;   // a run of two quotes opened and closed
            if (blank(c) && quotes == 0)
                break;
            word.text += c;
            backslashes = c == L'\\' ? backslashes + 1 : 0;
        }
        word.end = at;
        words.push_back(word);
    }
    return words;
}
