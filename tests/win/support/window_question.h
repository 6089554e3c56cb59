/*
 * Another program's question to a window, from a thread of its own, as
 * Windows asks before it greys a window out as not answering: whether the
 * window under test still takes messages while its work runs.
 */
#ifndef WINDOW_QUESTION_H
#define WINDOW_QUESTION_H

#include <windows.h>

struct asking {
    HWND window;
    volatile LONG done = 0;
    LRESULT answered = 0;   /* nonzero: the window answered within 5 s */
};

/* the thread's procedure, with an asking* */
DWORD WINAPI ask_the_window(void* p);

#endif
