/*
 * One line of a console session, read in the host's words: "motor 1 2",
 * "einschalten [1 3]", "pause 2.5". The line becomes the driver export to
 * call (by ordinal, 1-12) and its arguments, or a reason why it cannot be
 * called. Everything the console would otherwise pass blindly to a driver is
 * checked here: a number that the driver would take for the address of a
 * list text, or a list text without its closing bracket, never reaches it.
 * Pure code, no windows.h.
 */
#ifndef COMMAND_LINE_H
#define COMMAND_LINE_H

#include <stdint.h>

#include <string>

#include "language.h"

enum class line_kind {
    blank,     /* nothing but blanks or a comment */
    command,   /* a driver command, ready to call */
    help,      /* hilfe, ?, help */
    quit,      /* ende, quit */
    bad,       /* error says why */
};

/* What a command takes, in the order the host passes it. */
enum class argument_kind {
    none,
    integer,          /* any 32-bit signed number: a motor, a direction, a channel */
    number_or_list,   /* a number the host passes as its value, or a list text */
    tenths,           /* pause: a decimal number of tenths of a second */
};

struct parsed_line {
    line_kind kind = line_kind::blank;
    int ordinal = 0;                 /* the driver export, 1-12 */
    int argument_count = 0;
    int32_t numbers[2] = {0, 0};     /* the integer arguments, first and second */
    bool is_list = false;            /* the first argument is list_text */
    std::string list_text;           /* from '[' to its matching ']', exactly as typed */
    double tenths = 0;               /* the argument of pause */
    std::string text;                /* the command as typed: no comment, no outer blanks */
    std::string error;               /* for line_kind::bad */
};

/* the numbers the host passes as values; everything else is an address */
const int32_t smallest_value_argument = -32767;
const int32_t largest_value_argument = 32768;

/* Errors are worded in lang. */
parsed_line parse_command_line(const std::string& line, language lang = language::de);

/* The command name closest to a mistyped word ("moter" -> "motor"), or the
   empty text when none is close enough to be meant. */
std::string suggest_command(const std::string& word);

/* the twelve commands with their arguments, one per line, for "hilfe" */
std::string command_summary(language lang = language::de);

/* "motor N RICHTUNG", for a command by ordinal */
const char* command_usage(int ordinal, language lang);

#endif
