/*
 * Asks a window with WM_NULL and stores whether it replied before setting done, so a poller that
 * sees done can read answered.
 */
#include "window_question.h"

DWORD WINAPI ask_the_window(void* p)
{
    asking* a = static_cast<asking*>(p);
    DWORD_PTR result;
    a->answered = SendMessageTimeoutA(a->window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    InterlockedExchange(&a->done, 1);
    return 0;
}
