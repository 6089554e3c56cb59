/*
 * The port watch: what comZendro.dll opens and closes, and Windows' rule
 * for COM ports where Wine has none. It takes the place of the driver's
 * imports of CreateFileA and CloseHandle, records every open (the name as
 * asked, its arguments, the handle or the error) and every close, and:
 *   - refuses a second exclusive open of a COM port that an open handle
 *     holds with ERROR_ACCESS_DENIED, as Windows does and Wine does not;
 *   - refuses a port that another program holds (hold_port);
 *   - lets only the ports the test prefix simulates (COM5-COM8) reach Wine,
 *     so that no test ever writes to a device of the machine: any other COM
 *     name, and LPTn, AUX and PRN, fail as a device that is not there
 *     (ERROR_FILE_NOT_FOUND), unless redirect_port sends a COM port to a
 *     simulated one.
 * It also takes the place of the driver's import of CreateMutexA, so that
 * the port locks the port layer makes are known: their creations and
 * closes are recorded apart (port_locks), and a lock's close is not among
 * the port closes.
 * Port names compare as Windows reads them: case does not matter, and
 * "\\.\COM5" and "COM5:" are COM5. The record lives for the whole process, across loads
 * of the driver; watch_ports must be called after every load.
 */
#ifndef PORT_WATCH_H
#define PORT_WATCH_H

#include <string>
#include <vector>

#include <windows.h>

struct watched_open {
    std::string name;            /* as the driver passed it */
    DWORD access, share, how, flags;
    HANDLE handle;               /* INVALID_HANDLE_VALUE when refused or failed */
    DWORD error;                 /* the last error of a failed open, else 0 */
    unsigned long order;         /* place among all opens and closes seen */
};

struct watched_close {
    HANDLE handle;
    std::string name;            /* the name it was opened by, or empty */
    unsigned long order;         /* place among all opens and closes seen */
};

struct watched_lock {
    std::string name;            /* as the driver passed it */
    HANDLE handle;               /* null when none came back */
    DWORD error;                 /* the last error after the call (ERROR_ALREADY_EXISTS, ...) */
    unsigned long order;         /* place among all opens and closes seen */
    unsigned long close_order;   /* place of its close, 0 while it is open */
};

/* Take over the module's imports of CreateFileA, CloseHandle and
   CreateMutexA. False if it imports neither of the first two. */
bool watch_ports(HMODULE module);

/* Forget what was recorded and every hold and redirection; handles that
   are open stay known, so their ports stay held. */
void port_watch_reset();

const std::vector<watched_open>& port_opens();
const std::vector<watched_lock>& port_locks();
const std::vector<watched_close>& port_closes();
/* the handles of port_closes, in order */
std::vector<HANDLE> closed_handles();
/* the names of the opens, in order */
std::vector<std::string> opened_names();

/* whether a handle the watch saw opened and not closed holds port */
bool port_held(const char* port);

/* port, e.g. "COM5", counts as held by another program until the reset */
void hold_port(const char* port);

/* an open of port "from" goes to port "to" instead (e.g. COM1 to COM5);
   the record keeps the name the driver asked for */
void redirect_port(const char* from, const char* to);

/* the COM port number a name opens (5 for "com5" and "\\.\COM5"), 0 for a
   name that is no COM port */
unsigned com_port_number(const std::string& name);

#endif
