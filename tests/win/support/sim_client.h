/*
 * The Windows end of the box simulator's control channel: a second COM
 * port (COM6 in the test prefix) on which a test program sets the box's
 * inputs, analog values and faults, and reads back the request frames the
 * driver sent. One command line out, one answer line back; every answer
 * starts "ok" or "err <reason>". Plain C++, no test framework, so tests and
 * tools can both link it.
 */
#ifndef SIM_CLIENT_H
#define SIM_CLIENT_H

#include <stddef.h>

#include <string>
#include <vector>

/* open the control port, e.g. "COM6"; closes an earlier one first */
bool sim_open(const char* com_name);
void sim_close();

/* send one command line (without its newline) and wait up to about 2 s for
   the answer, copied into answer (may be null); true if it starts "ok" */
bool sim_command(const char* line, char* answer, size_t size);

/* the box as the simulator was started: no frames, inputs and analog 0,
   no fault, outputs 0; also drops bytes still queued on the line */
bool sim_reset();
bool sim_clear();                           /* the record only */
bool sim_inputs(unsigned word);             /* bit n-1 = input n */
bool sim_analog(int channel, unsigned value);   /* 0-65535 */
bool sim_slave(bool attached);

/* the plan after "fault": "none", "silent N", "partial K N", "late MS N",
   "garbage HEX N"; N frames, 0 = until "none" */
bool sim_fault(const char* plan);

/* unasked bytes on the line now; true once they are on it, so that the
   next read or purge at this end meets them */
bool sim_send(const char* hex);
/* true once every byte the box has queued for the line (a late reply, say)
   is on it: what the test does next meets them at this end */
bool sim_drain();
bool sim_hangup();                          /* pull the cable */
bool sim_line_up();                         /* a fresh line behind the same port */
/* the USB-serial adapter pulled: the cable, and the link behind COM5's
   Ports entry with it, so the name leads to nothing (after a bare hangup
   it names a pty number that another program's line may take over); line
   up or reset plugs it back in */
bool sim_unplug();
/* "up PTY" or "down PTY" (the pty last up): a line plugged in again is a
   new pty, with a number of its own */
bool sim_line(std::string& state);

/* every recorded request, oldest first, as upper-case hex ("C22181") */
bool sim_frames(std::vector<std::string>& frames);

/* A second box on a line of its own, behind COM7 (which is otherwise a
   second name of COM5's line) until sim_second_down or sim_reset. Box
   commands for it go as "second COMMAND" through sim_command. */
bool sim_second_up();
bool sim_second_down();
bool sim_second_frames(std::vector<std::string>& frames);
long sim_second_outputs();

/* -1 when the simulator did not answer */
long sim_count();                           /* requests recorded */
long sim_outputs();                         /* latest output word */
long sim_stray();                           /* bytes dropped outside a frame */

#endif
