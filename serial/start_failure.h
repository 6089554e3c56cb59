/*
 * Telling the user why a vorbereitung ended without a link: the message of
 * start_failure_text.h in the host's message box, with the facts only
 * Windows knows gathered here (start_failure_win32.cpp): the Windows
 * folder, whether the settings file is there, whether the driver runs
 * under Wine.
 */
#ifndef START_FAILURE_H
#define START_FAILURE_H

#include "start_failure_text.h"

/* kind and error as start_failure has them; port as the driver opens it,
   without "\\.\"; ini_path as the profile reader was given it. Returns
   when the user has closed the box. */
void show_start_failure(start_failure_kind kind, unsigned long error, const char* port, const char* ini_path);

#endif
