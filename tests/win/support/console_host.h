/*
 * A second program on the PC that loads comZendro.dll: the host console
 * (tools/host_console), started from the test program's folder with its
 * commands coming down a pipe, so that it prints each message box instead
 * of showing it. Its driver is a copy of its own in another process, as a
 * second Karvi window's is, outside the port watch: what it opens is what
 * Wine lets through, and its lock is a real one. Needs host_console and
 * comZendro next to the test program (COPY comZendro host_console).
 */
#ifndef CONSOLE_HOST_H
#define CONSOLE_HOST_H

#include <string>

#include <windows.h>

class console_host {
public:
    console_host() = default;
    console_host(const console_host&) = delete;
    console_host& operator=(const console_host&) = delete;
    ~console_host();   /* ends it the hard way if it still runs */

    bool start();
    /* one command line, as typed */
    bool send(const std::string& line);
    /* whether text appears in what it printed within limit_ms */
    bool wait_for(const char* text, DWORD limit_ms = 20000);
    std::string printed() const;
    /* "ende", and its exit; false if it had to be killed */
    bool end(DWORD limit_ms = 20000);
    /* killed as a crashed or closed program is: its handles go with it */
    void kill();

private:
    PROCESS_INFORMATION process_ = {};
    HANDLE input_ = nullptr;
    std::string output_;
    void close_process();
};

#endif
