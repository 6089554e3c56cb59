/*
 * Ending a session from outside: Ctrl+C, Ctrl+Break, the console window
 * closed, the user logging off or Windows shutting down. Windows calls the
 * handler on a thread of its own, while the main thread may be inside the
 * driver, and the drivers take one call at a time. So the handler never
 * calls into the driver: it marks the session as ending, ends a running
 * pause as a user would (an Escape press), ends a wait at the prompt the
 * same way (an Enter press), and waits until the main thread, once its
 * command has returned, has called allesaus. After a closed window
 * Windows allows about five seconds: enough for one exchange and allesaus.
 */
#ifndef CONSOLE_CONTROL_H
#define CONSOLE_CONTROL_H

#include <windows.h>

#include "language.h"

/* SetConsoleCtrlHandler with on_console_event; Ctrl+C is taken even when
   the console was started in a process group of its own */
void install_console_control();

/* the handler has asked the session to end */
bool session_ending();

/* why, for the last line of the session: "Strg+C", "Fenster geschlossen" */
const char* ending_reason(language lang);

/* a session with a loaded driver has begun: from now on the handler waits
   for its allesaus (before, the default handling ends the program) */
void session_begins();

/* the main thread is in a pause (the handler then presses Escape) */
void pause_running(bool running);

/* the main thread waits for a typed line (the handler then presses Enter,
   so that the read returns and the main thread sees the session end) */
void prompt_waiting(bool waiting);

/* the main thread has switched everything off (or had nothing to switch
   off): the handler may return */
void session_switched_off();

/* the handler itself, for a test to call with an event Wine cannot send */
BOOL WINAPI on_console_event(DWORD event);

/* how long the handler waits for the main thread at most */
const DWORD console_event_wait_ms = 4500;

#endif
