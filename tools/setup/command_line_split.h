/*
 * A program's command line split into its words by the rules of Windows'
 * CommandLineToArgvW: blanks and tabs separate words outside quotes, a
 * quote opens or closes a quoted stretch and is dropped, backslashes
 * count only in front of a quote (2n of them and a quote: n backslashes
 * and the quote opens or closes; 2n+1: n backslashes and a literal
 * quote), and three quotes in a row give one literal quote. The first
 * word, the program, follows the loader's simpler rule: up to the next
 * quote when it starts with one, else up to the next blank. Each word
 * keeps where it lay in the line, so that a caller can give back what
 * was written. Pure code; wide text as Windows hands it over.
 */
#ifndef COMMAND_LINE_SPLIT_H
#define COMMAND_LINE_SPLIT_H

#include <string>
#include <vector>

struct command_word {
    std::wstring text;     /* the word as the program receives it */
    size_t begin = 0;      /* its characters in the line: [begin, end) */
    size_t end = 0;
    bool quoted = false;   /* a quote stood in it */
};

/* the program's word first, then each argument */
std::vector<command_word> split_command_line(const std::wstring& line);

#endif
