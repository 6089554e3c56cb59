/*
 * Sends Escape key events, and runs a watchdog thread that holds the key down unless the
 * destructor sets its event within the limit.
 */
#include "escape_key.h"

void hold_escape()
{
    keybd_event(VK_ESCAPE, 0, 0, 0);
}

void release_escape()
{
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    for (int i = 0; i < 3; ++i)
        GetAsyncKeyState(VK_ESCAPE);
}

escape_watchdog::escape_watchdog(DWORD limit_ms) : limit_(limit_ms)
{
    done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, watch, this, 0, nullptr);
}

escape_watchdog::~escape_watchdog()
{
    SetEvent(done_);
    // The thread works on this object, so it must end before fired_ is read and the handles close.
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(done_);
    if (fired_)
        release_escape();
}

DWORD WINAPI escape_watchdog::watch(void* self)
{
    auto* w = static_cast<escape_watchdog*>(self);
    if (WaitForSingleObject(w->done_, w->limit_) == WAIT_TIMEOUT) {
        w->fired_ = true;
        hold_escape();
    }
    return 0;
}
