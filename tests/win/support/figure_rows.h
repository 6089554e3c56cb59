/*
 * The rows of the figure tables. A bench or reliability program prints each
 * figure it measured as one row; scripts/table.sh gathers the rows of every
 * program into one table (docs/benchmark.md, docs/reliability.md), so a
 * new row needs nothing but its result_row call. Everything else a program
 * prints is detail for its log.
 */
#ifndef FIGURE_ROWS_H
#define FIGURE_ROWS_H

#include <string>

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

/* One row: figure, value, goal ("-" for none) and met ("yes", "no", or "-"
   where there is no goal). Printed at once as one tab-separated line
   "@row<TAB>figure<TAB>value<TAB>goal<TAB>met", so that a program that dies
   later has still reported what it measured. Write "<=" and ">=" and "us":
   the table shows them as the proper signs. */
void result_row(const std::string& figure, const std::string& value, const std::string& goal, const char* met);
const char* met(bool yes);

#endif
