/*
 * The pause loop over GetTickCount and GetAsyncKeyState.
 */
#include "timed_wait.h"

#include <windows.h>

between_turns idle_turn(void)
{
    return sleep_between_turns;
}

void timed_wait(uint32_t bound_ms, between_turns (*each_turn)(void))
{
    const DWORD start = GetTickCount();
    for (;;) {
        const between_turns pace = each_turn();
        /* any bit counts: down now, or pressed since the previous query */
        if (GetAsyncKeyState(VK_ESCAPE) != 0)
            return;
        /* unsigned difference: a wrap of the counter during the wait is harmless */
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed > bound_ms)
            return;
        /* A classroom of laptops spinning through a pause 100 runs hot and
           drains its batteries for nothing, and even a wake every
           millisecond costs a few per cent of a core. The tick counter
           moves in steps of 10-16 ms anyway, so a wait that looks every
           10 ms ends at most one sleep after the counter passed its
           bound, and Escape is seen within one sleep. On Windows' default
           timer the sleep lasts one timer step (15.6 ms); the wait does
           not ask for a finer timer (timeBeginPeriod), which would raise
           the timer rate of the whole machine. */
        if (pace == sleep_between_turns)
            Sleep(pause_sleep_ms);
    }
}
