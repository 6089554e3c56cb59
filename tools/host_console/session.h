/*
 * A console session: lines in the host's words, read from a script file or
 * typed at the prompt, each run as one call of the loaded driver, and its
 * result, its message boxes and any breach of the calling contract printed.
 */
#ifndef SESSION_H
#define SESSION_H

#include <stdio.h>

#include "host_call.h"

struct session_options {
    bool echo = false;            /* print each line read, comments too */
    bool print_messages = false;  /* print and confirm message boxes instead of showing them */
    bool prompt = false;          /* someone is typing */
    bool numbered = false;        /* name the line number in errors (a script) */
};

/* Runs lines from input until its end or "quit". Bad lines print an error
   and the session goes on. */
void run_session(driver_library& driver, FILE* input, const session_options& options);

/* the command the driver is in, for a report of a crash inside it */
extern const char* current_command;

#endif
