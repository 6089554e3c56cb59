/*
 * The Escape key as a user at the Logo host presses it to end a pause.
 * The drivers read it with GetAsyncKeyState, so real key events are sent:
 * SendInput for a press made before a call (seen through the "pressed since
 * the last query" bit), keybd_event for a key held down.
 */
#ifndef ESCAPE_KEY_H
#define ESCAPE_KEY_H

#include <windows.h>

#include "escape_press.h"   /* press_escape: down and up again, before the call that should see it */

void hold_escape();      /* down until released */
void release_escape();   /* up, and the "pressed since" bit used up */

/* Holds Escape down if the wait it guards has not ended after limit_ms, so
   that a wait that would never end fails the test (or shows in the bench)
   instead of hanging it. Held, not just pressed: a wait that misses presses
   still sees it. Releases Escape when it goes. */
class escape_watchdog {
public:
    explicit escape_watchdog(DWORD limit_ms);
    ~escape_watchdog();
    bool fired() const { return fired_; }

private:
    static DWORD WINAPI watch(void* self);
    DWORD limit_;
    HANDLE done_;
    HANDLE thread_;
    volatile bool fired_ = false;
};

#endif
