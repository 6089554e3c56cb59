/*
 * Ending a pause the way a user at the Logo host does: an Escape press.
 * The drivers read the key with GetAsyncKeyState, so a real key event is
 * sent (SendInput), down and up again; the driver's next look sees it
 * through the "pressed since the last query" bit. Used by the console's
 * control handler and by the tests.
 */
#ifndef ESCAPE_PRESS_H
#define ESCAPE_PRESS_H

void press_escape();

#endif
