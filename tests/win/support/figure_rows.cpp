/*
 * Printing the rows of the figure tables; see figure_rows.h.
 */
#include "figure_rows.h"

#include <stdarg.h>
#include <stdio.h>

std::string format(const char* pattern, ...)
{
    char text[512];
    va_list args;
    va_start(args, pattern);
    // Cuts the text at 511 characters and its zero, so a longer one is shortened, not overflowing.
    vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

void result_row(const std::string& figure, const std::string& value, const std::string& goal, const char* met)
{
    printf("@row\t%s\t%s\t%s\t%s\n", figure.c_str(), value.c_str(), goal.c_str(), met);
    // Output to a file or pipe is buffered and would be lost in a crash.
    fflush(stdout);
}

const char* met(bool yes)
{
    return yes ? "yes" : "no";
}
