/*
 * What the reliability programs share: how long a run is (a short count
 * for CTest, a full one when scripts/reliability.sh sets the variable), how
 * a figure reaches the report (one row of the table, figure_rows.h), and
 * what the process holds (handles, heap, memory) before and after a run. The Escape key that ends a wait the program cannot sit out is the
 * rig's (escape_key.h), and so is the report of a crash inside a driver.
 */
#ifndef RELIABILITY_H
#define RELIABILITY_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include <windows.h>

#include "escape_key.h"
#include "figure_rows.h"

/* The positive whole number in the environment variable name, or fallback
   when it is unset or not such a number. */
unsigned long count_from_environment(const char* name, unsigned long fallback);

/* Milliseconds on the performance counter, for rates and bounds. */
double now_ms();

/*
 * What the process holds. Wine's GetProcessHandleCount always answers 0,
 * so open handles are counted by asking every handle value in turn, from
 * the lowest up to a long run of free ones (Wine hands out the lowest free
 * value first). The heap figures walk every heap of the process and add up
 * the blocks in use; the memory figures are the system's own counters.
 */
struct process_usage {
    unsigned long handles;
    unsigned long long heap_bytes;
    unsigned long heap_blocks;
    unsigned long long private_bytes;   /* PagefileUsage */
    unsigned long long working_set;
};

process_usage measure_usage();

/* base moved on by what changed from "from" to "to": the growth of a run
   measured in legs, leaving out what lies between them */
process_usage add_growth(const process_usage& base, const process_usage& from, const process_usage& to);

long long growth(unsigned long long before, unsigned long long after);

/* The no-growth check of a long run: no handle more, memory within 1 MiB
   (loose enough for the noise of a shared machine and of Wine's own
   bookkeeping, tight enough for a leak of a few bytes a cycle over 1000
   cycles), and heap blocks within one per repetition plus a few that Wine
   keeps, since a leak of one small block per cycle or per thousand
   exchanges stays far below the byte bound. Fails the current test, and
   prints the growth against these bounds as the row "<what>: growth of
   handles, heap bytes, heap blocks, private bytes". */
void expect_no_growth(const char* what, const process_usage& before, const process_usage& after,
                      unsigned long long repetitions);

#endif
