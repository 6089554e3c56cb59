/*
 * The single-instance claim: a named mutex in the session's namespace
 * (held for the whole life of the process, so the name stays taken), and
 * the first instance's window found by its class.
 */
#include "single_instance.h"

#include <windows.h>

namespace {

const char mutex_name[] = "Local\\Karvi.InterfacePruefung";
const wchar_t window_class[] = L"InterfacePruefung";   /* the class check_window.cpp registers */

}

bool claim_single_instance(bool successor)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, mutex_name);
    const bool first = mutex && GetLastError() != ERROR_ALREADY_EXISTS;
    if (first || successor || !mutex)
        return true;
    /* the first instance may still be making its window */
    for (int i = 0; i < 40; ++i) {
        HWND other = FindWindowW(window_class, nullptr);
        if (other) {
            if (IsIconic(other))
                ShowWindow(other, SW_RESTORE);
            SetForegroundWindow(other);
            return false;
        }
        Sleep(50);
    }
    /* it holds the name but shows no window (it is closing): go on */
    return true;
}
