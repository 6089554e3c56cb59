/*
 * The wording of a port search: why Windows would not open a port,
 * whether a box answered the two probe frames, the progress line, and the
 * summary that says which ports answered. A reply to the master-and-slave
 * frame does not show an extension box (a box without one answers that
 * frame too), so no text here claims one. Pure code: the search
 * (port_search_win32.cpp, search_worker_win32.cpp) hands in the Windows error and the
 * reply counts.
 */
#ifndef PROBE_VERDICT_H
#define PROBE_VERDICT_H

#include <stddef.h>
#include <string>
#include <vector>

struct probe_result {
    std::string port;
    unsigned long open_error = 0;   /* GetLastError of the open; 0 when it opened */
    bool lock_held = false;         /* refused because another program holds the port's lock */
    bool set_up_failed = false;     /* opened, but refused 9600 baud or the time-outs */
    unsigned long set_up_error = 0; /* GetLastError of that refusal */
    bool under_wine = false;        /* where the set-up's error means another thing (port_set_up.h) */
    bool cancelled = false;         /* the search was cancelled while the port opened */
    size_t master_bytes = 0;        /* reply to the master frame, of 1 */
    size_t both_bytes = 0;          /* reply to the master-and-slave frame, of 2 */
};

/* a COM name the search found, and whether SERIALCOMM lists it (else only
   the DOS device names have it) */
struct listed_port {
    std::string name;
    bool in_serialcomm = true;
};

/* the box answered: any byte of either reply, as the driver counts it */
bool box_answers(const probe_result& result);
/* both replies arrived whole; says nothing about an extension box */
bool both_replies_whole(const probe_result& result);

/* Windows' reason for an open that failed, for a teacher */
std::string open_error_text(unsigned long error);

/* one line: "COM5: ..." */
std::string probe_text(const probe_result& result);

/* the head of the report: the ports that will be probed */
std::string port_list_text(const std::vector<listed_port>& ports);

/* "Prüfe COM7 (2 von 4) …" */
std::string progress_text(const std::string& port, size_t number, size_t total);
/* the progress line once the search has ended or was cancelled */
std::string finished_text(size_t probed, size_t total, bool cancelled);

/* the ports whose box answered, in the order probed */
std::vector<std::string> answering_ports(const std::vector<probe_result>& results);

/* what the search found: no box, one (and where the slave setting is
   checked), or several (the teacher chooses) */
std::string search_summary(const std::vector<std::string>& answering, bool cancelled);

#endif
