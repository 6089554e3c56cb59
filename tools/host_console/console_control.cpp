/*
 * The console control handler; see console_control.h. The state the two
 * threads share is two flags and one event, each written by one side.
 */
#include "console_control.h"

#include "escape_press.h"

namespace {

volatile LONG ending = 0;
volatile LONG ending_event = -1;
volatile LONG in_pause = 0;
volatile LONG at_prompt = 0;
volatile LONG begun = 0;
HANDLE switched_off = nullptr;   /* manual reset: set once, for good */

/* Enter on the console's keyboard: the main thread's ReadConsoleW returns
   with the line typed so far */
void press_enter()
{
    INPUT_RECORD keys[2] = {};
    for (int i = 0; i < 2; ++i) {
        keys[i].EventType = KEY_EVENT;
        keys[i].Event.KeyEvent.bKeyDown = i == 0;
        keys[i].Event.KeyEvent.wRepeatCount = 1;
        keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
        keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    DWORD written;
    WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), keys, 2, &written);
}

}

void install_console_control()
{
    if (!switched_off)
        switched_off = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    /* a process started with CREATE_NEW_PROCESS_GROUP ignores Ctrl+C
       unless it asks for it again */
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool session_ending()
{
    return ending != 0;
}

const char* ending_reason(language lang)
{
    switch (ending_event) {
    case CTRL_C_EVENT:
        return say(lang, "Strg+C", "Ctrl+C");
    case CTRL_BREAK_EVENT:
        return say(lang, "Strg+Pause", "Ctrl+Break");
    case CTRL_CLOSE_EVENT:
        return say(lang, "Fenster geschlossen", "window closed");
    default:
        return say(lang, "Windows wird beendet", "Windows is ending the session");
    }
}

void session_begins()
{
    InterlockedExchange(&begun, 1);
}

void prompt_waiting(bool waiting)
{
    InterlockedExchange(&at_prompt, waiting ? 1 : 0);
}

void pause_running(bool running)
{
    InterlockedExchange(&in_pause, running ? 1 : 0);
}

void session_switched_off()
{
    if (switched_off)
        SetEvent(switched_off);
}

BOOL WINAPI on_console_event(DWORD event)
{
    /* no driver yet, so nothing to switch off: Windows' own handling */
    if (!begun)
        return FALSE;
    if (InterlockedExchange(&ending, 1) == 0)
        InterlockedExchange(&ending_event, static_cast<LONG>(event));
    const DWORD start = GetTickCount();
    /* a pause or a read may begin after the first press: press again while
       one runs */
    for (;;) {
        if (in_pause)
            press_escape();
        if (at_prompt)
            press_enter();
        if (!switched_off || WaitForSingleObject(switched_off, 100) == WAIT_OBJECT_0)
            break;
        if (GetTickCount() - start >= console_event_wait_ms)
            break;
    }
    /* handled: after Ctrl+C the main thread ends the program itself; after
       a closed window Windows ends it once this returns */
    return TRUE;
}
