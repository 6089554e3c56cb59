/*
 * One check program at a time: two Live views would fight over the port,
 * and on Windows the second could not open it. A second start brings the
 * first window to the front and ends. The restart with administrator
 * rights is the exception: the first instance starts it with /neustart,
 * hands over its state on the command line and then closes.
 */
#ifndef SINGLE_INSTANCE_H
#define SINGLE_INSTANCE_H

/* Claim the program's name for this logon session. False when another
   instance holds it and its window was brought to the front: then this
   start should end. A successor (/neustart) claims it beside the closing
   first instance and always goes on. */
bool claim_single_instance(bool successor);

#endif
