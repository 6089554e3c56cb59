/*
 * Where the practice box's two threads meet: the vendor functions, called
 * on the host's thread, and the box's window on a thread of its own. They
 * share the box's state and the window's handle, and nothing else, under
 * one small lock that neither side holds while it waits for the other.
 */
#ifndef PRACTICE_BOX_H
#define PRACTICE_BOX_H

#include <windows.h>

#include "rules.h"

/* guards box, box_window and refresh_posted */
extern CRITICAL_SECTION box_lock;
extern sim_box box;
/* the window that shows the box; null while there is none, and from the
   moment it has decided to go */
extern HWND box_window;
/* an msg_refresh is on its way, so a burst of changes posts one */
extern bool refresh_posted;

struct box_locked {
    box_locked() { EnterCriticalSection(&box_lock); }
    ~box_locked() { LeaveCriticalSection(&box_lock); }
    box_locked(const box_locked&) = delete;
    box_locked& operator=(const box_locked&) = delete;
};

/* posted to the window: the host changed the outputs */
const UINT msg_refresh = WM_APP + 1;
/* posted to the window: the host closed the interface */
const UINT msg_close = WM_APP + 2;

/* On the window's thread: make the window (not yet registered as
   box_window), and run its messages until it is gone. */
HWND window_create(HMODULE module);
void window_run(HWND window);

#endif
