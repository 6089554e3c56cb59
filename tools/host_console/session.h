/*
 * A console session: lines in the host's words, read from a script file or
 * typed at the prompt, each run as one call of the loaded driver, and its
 * result, its message boxes and any breach of the calling contract printed.
 * However the session ends (ende, the end of the script, Ctrl+C, the window
 * closed), the last call is allesaus: no motor is left running.
 */
#ifndef SESSION_H
#define SESSION_H

#include <stdio.h>

#include "driver_kind.h"
#include "host_call.h"
#include "language.h"

struct session_options {
    bool echo = false;            /* print each line read, comments too */
    bool print_messages = false;  /* print and confirm message boxes instead of showing them */
    bool prompt = false;          /* someone is typing */
    bool numbered = false;        /* name the line number in errors (a script) */
    language lang = language::de;
    driver_kind kind = driver_kind::other;
};

/* Runs lines from input until its end, "ende" or a console event, then
   switches everything off. Bad lines print an error and the session goes
   on. false when the input turned out to be no text it can read (which
   ends the session). */
bool run_session(driver_library& driver, FILE* input, const session_options& options);

/* the command the driver is in, for a report of a crash inside it */
extern const char* current_command;

#endif
