/*
 * The window's six pages, each in its file page_NAME.cpp, in the order of
 * their tabs, and the little that one page or the frame asks of another:
 * the Live page's ways out (everything off, disconnect) and its next
 * exchange, whether a search still runs, and the Übernehmen page's write,
 * which the Installieren page uses for the port found.
 */
#ifndef PAGES_H
#define PAGES_H

#include <string>

#include "driver_setup.h"
#include "page_frame.h"

extern const page_calls settings_page_calls;   /* Einstellungen */
extern const page_calls search_page_calls;     /* Suchen */
extern const page_calls apply_page_calls;      /* Übernehmen */
extern const page_calls live_page_calls;       /* Live */
extern const page_calls usb_page_calls;        /* USB */
extern const page_calls install_page_calls;    /* Installieren */

/* a search runs, or a cancelled one still closes its port */
bool search_running();

/* every output off, and the motors shown so; the link stays */
void live_page_off();
/* everything off and the driver unloaded; nothing when not connected */
void live_page_stop();
/* while connected, the next exchange of the round (at most 50 rounds a
   second); false when not connected */
bool live_page_tick();

/* port and the slave setting into comZendro.INI, as „In comZendro.INI
   schreiben“ does; what came of it goes into the report report_id */
void write_apply(const std::string& port_text, bool extension, int report_id);
/* the Übernehmen page's tick „mit Erweiterungs-Interface“ */
bool apply_extension_chosen();
/* the notices about rights and a VirtualStore copy, for a page's report */
std::string rights_notes(const driver_setup& setup);

#endif
