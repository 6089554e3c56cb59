/*
 * Everything the console prints goes through here, one line at a time and
 * unbuffered, so that it stays in order with what other code in the
 * process writes to the same file (the simulated vendor library traces its
 * calls on stderr). The drivers' texts are code page 1252; they appear
 * correctly in a Windows console and as UTF-8 in a file or pipe.
 */
#ifndef CONSOLE_OUTPUT_H
#define CONSOLE_OUTPUT_H

#include <string>

enum class text_encoding {
    cp1252,          /* the drivers' messages */
    utf8_or_cp1252,  /* lines of a script file: UTF-8 if they are valid UTF-8 */
};

/* text and a line end, to stdout */
void print_line(const std::string& text, text_encoding encoding = text_encoding::cp1252);

/* text without a line end (the prompt) */
void print_text(const std::string& text, text_encoding encoding = text_encoding::cp1252);

#endif
