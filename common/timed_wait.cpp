/*
 * The pause loop over GetTickCount and GetAsyncKeyState.
 */
#include "timed_wait.h"

#include <windows.h>

void timed_wait(uint32_t bound_ms, void (*each_turn)(void))
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (each_turn)
            each_turn();
        /* any bit counts: down now, or pressed since the previous query */
        if (GetAsyncKeyState(VK_ESCAPE) != 0)
            return;
        /* unsigned difference: a wrap of the counter during the wait is harmless */
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed > bound_ms)
            return;
    }
}
