/*
 * The busy wait of pause, shared by both drivers. It processes no window
 * messages and never sleeps: the serial driver keeps the box's outputs
 * refreshed with one exchange a turn, the USB driver spins on the key state.
 */
#ifndef TIMED_WAIT_H
#define TIMED_WAIT_H

#include <stdint.h>

/* Wait until more than bound_ms have passed on the tick counter, or until
   Escape is down or was pressed since the last key-state query. each_turn,
   if given, runs at the start of every turn, so at least once. */
void timed_wait(uint32_t bound_ms, void (*each_turn)(void));

#endif
