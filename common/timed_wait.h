/*
 * The wait of pause, shared by both drivers. It processes no window
 * messages. The serial driver keeps the box's outputs refreshed with one
 * exchange a turn, which waits on the line and so leaves the processor
 * free by itself; the USB driver has nothing to do in a turn and gives the
 * processor up for a moment between turns instead of spinning.
 */
#ifndef TIMED_WAIT_H
#define TIMED_WAIT_H

#include <stdint.h>

enum between_turns {
    next_turn_at_once,   /* each turn does its own waiting */
    sleep_between_turns, /* Sleep(1) between two turns */
};

/* Wait until more than bound_ms have passed on the tick counter, or until
   Escape is down or was pressed since the last key-state query. each_turn,
   if given, runs at the start of every turn, so at least once. */
void timed_wait(uint32_t bound_ms, void (*each_turn)(void), between_turns pace);

#endif
