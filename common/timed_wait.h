/*
 * The wait of pause, shared by both drivers. It processes no window
 * messages. The serial driver keeps the box's outputs refreshed with one
 * exchange a turn, which waits on the line and so leaves the processor
 * free by itself; an exchange that found no line to wait on (no port open,
 * or a port whose calls fail at once) and the USB driver, which has
 * nothing to do in a turn, sleep between turns instead of spinning.
 */
#ifndef TIMED_WAIT_H
#define TIMED_WAIT_H

#include <stdint.h>

/* how long a turn that did no waiting of its own sleeps: about 100 wakes
   a second, 64 on Windows' default timer */
const unsigned pause_sleep_ms = 10;

enum between_turns {
    next_turn_at_once,   /* the turn did its own waiting */
    sleep_between_turns, /* Sleep(pause_sleep_ms) before the next turn */
};

/* Wait until more than bound_ms have passed on the tick counter, or until
   Escape is down or was pressed since the last key-state query. each_turn
   runs at the start of every turn, so at least once, and tells how the
   next turn follows. */
void timed_wait(uint32_t bound_ms, between_turns (*each_turn)(void));

/* a turn with nothing to do */
between_turns idle_turn(void);

#endif
