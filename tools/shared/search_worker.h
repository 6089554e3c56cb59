/*
 * The port search on a worker thread, so that the window goes on
 * answering while a port takes seconds to open. The worker probes the
 * ports one after the other and posts each step to the window; the window
 * owns everything it shows, the worker only its own copy of the list.
 * Each search has a number: a cancel, or a new search, makes the running
 * one stale, and the window drops what a stale search still posts. A port
 * that opens after the cancel is closed at once, with nothing sent.
 */
#ifndef SEARCH_WORKER_H
#define SEARCH_WORKER_H

#include <string>
#include <vector>

#include <windows.h>

#include "probe_verdict.h"

/* posted to the window; wparam: the search's number */
const UINT search_message_probing = WM_APP + 20;   /* lparam: index of the port now opened */
const UINT search_message_result = WM_APP + 21;    /* lparam: a probe_result*, the window deletes it */
const UINT search_message_done = WM_APP + 22;      /* lparam: 1 when cancelled */

/* start a search of ports, posting to window; its number */
long search_start(HWND window, const std::vector<std::string>& ports);
/* make the running search stale; its worker ends after the port it is at */
void search_cancel();
/* whether number is the search now running or last run */
bool search_is_current(long number);
/* whether a worker is still running (also a stale one, closing its port) */
bool search_worker_running();

#endif
