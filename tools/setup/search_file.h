/*
 * The port search of the setup's „Anschluss“ page, run by the helper:
 * the ports Windows knows, each probed as the check program probes them
 * (port_search.h), each step written to a file as one line the moment it
 * is known, so that the page, reading the file on a timer, shows each
 * port as it comes while a slow one (a Bluetooth port opening) keeps the
 * helper, not the page, waiting. The setup ends the helper to cancel.
 */
#ifndef SEARCH_FILE_H
#define SEARCH_FILE_H

/* the search into the file at path (UTF-16 LE, CR LF, the lines of
   port_page_lines.h); 0 when it ran to its end, 4 when the file could
   not be written */
int search_into_file(const char* path);

#endif
