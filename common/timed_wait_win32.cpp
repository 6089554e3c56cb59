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
        /* The tick counter moves in steps of 10-16 ms, so a turn a
           millisecond or so later still ends within the same step; a
           classroom of laptops spinning through a pause 100 runs hot and
           drains its batteries for nothing. */
        if (pace == sleep_between_turns)
            Sleep(1);
    }
}
