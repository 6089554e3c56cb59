/*
 * What a port search found on one COM port, in German: why Windows would
 * not open it, or whether a box and its extension box answered the two
 * probe frames. Pure code: the search (port_search.cpp) hands in the
 * Windows error and the reply counts.
 */
#ifndef PROBE_VERDICT_H
#define PROBE_VERDICT_H

#include <stddef.h>
#include <string>

struct probe_result {
    std::string port;
    unsigned long open_error = 0;   /* GetLastError of the open; 0 when it opened */
    bool set_up_failed = false;     /* opened, but refused 9600 baud or the time-outs */
    size_t master_bytes = 0;        /* reply to the master frame, of 1 */
    size_t both_bytes = 0;          /* reply to the master-and-slave frame, of 2 */
};

/* the box answered: any byte of either reply, as the driver counts it */
bool box_answers(const probe_result& result);
/* the extension box answered: the master-and-slave reply arrived whole */
bool extension_answers(const probe_result& result);

/* Windows' reason for an open that failed, for a teacher */
std::string open_error_text(unsigned long error);

/* one line: "COM5: ..." */
std::string probe_text(const probe_result& result);

#endif
