/*
 * What a restart with administrator rights carries over on the command
 * line: the port field, the slave setting chosen and the ports the search
 * found ("/neustart /anschluss:COM5 /slave:2 /gefunden:COM5,COM7"). The
 * elevated program runs with an administrator's rights, so only plain
 * port names get through: letters and digits, nothing a shell or the
 * program would read as more. Pure code.
 */
#ifndef START_OPTIONS_H
#define START_OPTIONS_H

#include <string>
#include <vector>

struct start_options {
    bool restarted = false;           /* started by the first instance to take over from it */
    bool has_port = false;
    std::string port;                 /* the Übernehmen page's port field */
    int slave = 0;                    /* 1 or 2 as chosen; 0 when not carried over */
    std::vector<std::string> found;   /* the ports a box answered on */
};

start_options parse_start_options(const char* command_line);

/* the options after "/seite:NAME" for the restarted program */
std::string restart_arguments(const std::string& port, int slave, const std::vector<std::string>& found);

#endif
