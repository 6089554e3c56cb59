// A pseudo-terminal pair standing in for a serial cable. The simulator works
// the master end; the slave end is what Wine opens as a COM port, reached
// through a symlink (e.g. dosdevices/com5). The simulator holds the slave
// end open as well, so that the driver closing its port does not hang the
// line up for the next one who opens it.
#pragma once

#include <string>

struct pty_line {
    int master = -1;
    int slave = -1;
    std::string slave_path;
    std::string link;
    std::string replaced;   // what the link led to before pty_open_in_place_of
};

// Opens a fresh pair in raw mode and points link at its slave, replacing an
// older simulator's symlink there (one to a pseudo-terminal). Anything else
// at link, a file or a link of Wine's own, is left alone: false.
bool pty_open(pty_line& line, const std::string& link, std::string& error);

// As pty_open, at a link that may lead elsewhere for now (the second name
// of another line): what it led to is kept, and pty_shut puts it back.
bool pty_open_in_place_of(pty_line& line, const std::string& link, std::string& error);

// Closes both ends, as when the cable is pulled. The link stays behind,
// pointing at a device that no longer answers.
void pty_hang_up(pty_line& line);

// Closes both ends and removes the link, as when a USB-serial adapter is
// pulled and its device node goes: the port's name then leads to nothing,
// and no pty that takes the old number later is reached through it.
void pty_unplug(pty_line& line);

// Drops what is queued either way, so one test's leftovers do not become the
// start of the next test's reply.
void pty_flush(const pty_line& line);

// Closes both ends and removes the link if it still points at this line
// (or points it back where it led before pty_open_in_place_of).
void pty_shut(pty_line& line);

bool pty_is_up(const pty_line& line);
