/*
 * The shared measuring and reporting of the reliability programs; see
 * reliability.h.
 */
#include "reliability.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <psapi.h>

unsigned long count_from_environment(const char* name, unsigned long fallback)
{
    char text[32];
    const DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
    // The call returns 0 for an unset variable and, when the text does not fit, the size it needs,
    // so a length of 32 or more means that text holds no usable value. Up to 31 characters are
    // accepted.
    if (length == 0 || length >= sizeof text)
        return fallback;
    char* end = nullptr;
    const unsigned long value = strtoul(text, &end, 10);
    // The end pointer must have reached the closing zero: "500" gives 500, while "500x" and "0"
    // give the fallback.
    return (*end == '\0' && value > 0) ? value : fallback;
}

double now_ms()
{
    // Static, so it starts at zero and is asked for once; the counter's frequency does not change
    // while the system runs.
    static LARGE_INTEGER frequency;
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

namespace {

/* Handle values are multiples of 4. After this many free values in a row
   above the last one in use, no more are expected: a leak fills the table
   from the bottom, so it shows up below such a gap. */
const ULONG_PTR free_run_that_ends_the_count = 4096;

unsigned long count_handles()
{
    unsigned long count = 0;
    ULONG_PTR free_run = 0;
    // Each open handle sets the run back to zero. If the last one is 400, the loop goes on through
    // 4096 free values and ends after 16784.
    for (ULONG_PTR value = 4; free_run < free_run_that_ends_the_count; value += 4) {
        DWORD flags;
        // Only success or failure matters here: the query fails for a value that is no open
        // handle, and the flags are not used.
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            free_run = 0;
        } else {
            ++free_run;
        }
    }
    return count;
}

void walk_heaps(unsigned long long& bytes, unsigned long& blocks)
{
    bytes = 0;
    blocks = 0;
    HANDLE heaps[256];
    // The result is the number of heaps in the process, which may exceed 256, so the loop also
    // stops at the array's end.
    const DWORD count = GetProcessHeaps(256, heaps);
    for (DWORD i = 0; i < count && i < 256; ++i) {
        // The lock keeps other threads from changing the heap during the walk. A heap that cannot
        // be locked is missing from both totals.
        if (!HeapLock(heaps[i]))
            continue;
        // HeapWalk starts at the heap's first entry when lpData is null, so the entry must be
        // zeroed anew for each heap.
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry)) {
            // The walk also yields free blocks, regions and uncommitted ranges, which do not count
            // as memory in use.
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                bytes += entry.cbData;
                ++blocks;
            }
        }
        HeapUnlock(heaps[i]);
    }
}

}

process_usage measure_usage()
{
    process_usage usage = {};
    usage.handles = count_handles();
    walk_heaps(usage.heap_bytes, usage.heap_blocks);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    // If this query fails, both memory figures stay 0 from the initialisation above.
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        usage.private_bytes = counters.PagefileUsage;
        usage.working_set = counters.WorkingSetSize;
    }
    return usage;
}

process_usage add_growth(const process_usage& base, const process_usage& from, const process_usage& to)
{
    /* unsigned arithmetic wraps back for a leg that shrank */
    process_usage sum = base;
    // With base 10, from 7 and to 5, the sum comes to 8.
    sum.handles += to.handles - from.handles;
    sum.heap_bytes += to.heap_bytes - from.heap_bytes;
    sum.heap_blocks += to.heap_blocks - from.heap_blocks;
    sum.private_bytes += to.private_bytes - from.private_bytes;
    sum.working_set += to.working_set - from.working_set;
    return sum;
}

long long growth(unsigned long long before, unsigned long long after)
{
    // Both values become signed before the subtraction, so 5 before and 3 after give -2 and not a
    // huge number.
    return static_cast<long long>(after) - static_cast<long long>(before);
}

void expect_no_growth(const char* what, const process_usage& before, const process_usage& after,
                      unsigned long long repetitions)
{
    const long long memory_growth_allowed = 1 << 20;
    // 1000 repetitions allow 1016 more blocks.
    const long long blocks_allowed = static_cast<long long>(16 + repetitions);
    const long long handles = growth(before.handles, after.handles);
    const long long heap_bytes = growth(before.heap_bytes, after.heap_bytes);
    const long long heap_blocks = growth(before.heap_blocks, after.heap_blocks);
    const long long private_bytes = growth(before.private_bytes, after.private_bytes);
    // EXPECT, not ASSERT, lets every bound be checked and the row below be printed even after a
    // failure.
    EXPECT_LE(heap_blocks, blocks_allowed) << what << ": heap blocks in use";
    EXPECT_LE(handles, 0) << what << ": open handles";
    EXPECT_LT(heap_bytes, memory_growth_allowed) << what << ": heap in use";
    EXPECT_LT(private_bytes, memory_growth_allowed) << what << ": private bytes";
    // Repeats the four expectations for the row's verdict; a bound changed in one place must
    // change in the other. The working set is reported but not judged.
    const bool held = heap_blocks <= blocks_allowed && handles <= 0 && heap_bytes < memory_growth_allowed &&
                      private_bytes < memory_growth_allowed;
    result_row(format("%s: growth of handles, heap bytes, heap blocks, private bytes", what),
               format("%+lld, %+lld, %+lld, %+lld (working set %+lld; %lu handles, %llu heap bytes in use at the end)",
                      handles, heap_bytes, heap_blocks, private_bytes,
                      growth(before.working_set, after.working_set), after.handles, after.heap_bytes),
               format("<= +0, < 1 MiB, <= %+lld, < 1 MiB", blocks_allowed), met(held));
}
