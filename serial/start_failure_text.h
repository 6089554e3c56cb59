/*
 * The message of a vorbereitung that ends without a link: three lines in
 * code page 1252, joined by CR LF, none after the last. The first says that
 * the start failed, the second why (named for the teacher, with what to
 * look at), the third which settings file the driver read, so that a wrong
 * folder or a port that moved is seen at once. Pure: the facts that only
 * Windows knows (the Windows folder, whether the file is there, whether
 * this is Wine) are gathered by start_failure_win32.cpp and handed in.
 *
 * The port name and the path go into the text as data, never as a
 * format, and each is cut to fit, so a LOGOTreiber with '%' in it or
 * thousands of characters long leaves the first two lines as they are.
 */
#ifndef START_FAILURE_TEXT_H
#define START_FAILURE_TEXT_H

#include <stddef.h>

enum start_failure_kind {
    start_no_port_name,   /* the settings name no port: nothing was opened */
    start_not_opened,     /* the open failed with error */
    start_lock_held,      /* another program holds the port's lock */
    start_not_set_up,     /* opened, but a set-up call failed with error */
    start_no_reply,       /* set up, but the probe got no reply */
};

struct start_failure {
    start_failure_kind kind;
    unsigned long error;        /* Windows' error of the open or the set-up */
    const char* port;           /* as the driver opens it, without "\\.\" */
    bool under_wine;            /* an open refused with 5 or 32 then usually
                                   means a Linux user outside dialout */
    const char* settings_file;  /* the INI path as shown (settings_file_shown) */
    bool settings_missing;      /* no such file, or it is a folder */
};

/* The longest path shown; a longer one is cut there and ends in "..." */
static const size_t shown_path_limit = 1000;

/* Room for the whole text and its zero, whatever goes in. */
static const size_t start_failure_text_size = 1280;

/* The text into text (start_failure_text_size characters). */
void start_failure_text(const start_failure& failure, char* text);

/* Whether the profile reader was given the bare file name, which Windows
   looks for in the Windows folder. */
bool settings_path_is_bare(const char* ini_path);

/* Folder and the bare file name joined by one backslash (none added when
   the folder ends in one) into out (size characters, cut there). */
void settings_file_in_folder(const char* folder, const char* ini_path, char* out, size_t size);

#endif
