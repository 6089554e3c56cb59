/*
 * The lines of a script as Notepad and other editors save them: code page
 * 1252 ("ANSI"), UTF-8 with or without its mark, or UTF-16 LE with its mark
 * (Notepad's "Unicode"), with line ends of CR LF, LF or CR alone. Each line
 * comes out in code page 1252, the console's own text; a character that
 * code page 1252 cannot hold becomes '?'. What cannot be read as text (a
 * zero byte, UTF-16 BE, broken UTF-16, a file marked UTF-8 that is not) is
 * reported as unreadable with its reason, never as lines of nonsense. Bytes
 * come one at a time from a function, so that a file and a pipe are read
 * alike and a line is handed on as soon as it has ended. Pure code.
 */
#ifndef SCRIPT_READER_H
#define SCRIPT_READER_H

#include <string>

#include "language.h"

enum class read_status { line, end, unreadable };

struct script_reader {
    /* the next byte, 0-255, or -1 at the end of the input */
    int (*get)(void* context) = nullptr;
    void* context = nullptr;
    language lang = language::de;

    /* what next() found out; why is set when it said unreadable */
    std::string why;
    int line_number = 0;

    /* the reader's own state */
    enum class encoding { unknown, eight_bit, utf8_marked, utf16le } format = encoding::unknown;
    int held[3] = {0, 0, 0};   /* bytes looked at while telling the format */
    int held_count = 0;
    bool after_cr = false;     /* a LF that follows now ends no line */
};

/* the next line, without its line end */
read_status next_script_line(script_reader& reader, std::string& line);

/* a line of bytes as the console reads it: UTF-8 when it is valid UTF-8,
   else code page 1252 as it is */
std::string utf8_or_cp1252(const std::string& bytes);

#endif
