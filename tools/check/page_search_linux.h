/*
 * The Suchen page's Linux part, shown only under Wine: the serial devices
 * Linux has with their COM names, and the offer to give an adapter a COM
 * name by its stable name (a row of its own above the report). The page
 * (page_search.cpp) calls in at these few points; on Windows each does
 * nothing.
 */
#ifndef PAGE_SEARCH_LINUX_H
#define PAGE_SEARCH_LINUX_H

#include <string>
#include <vector>

#include "probe_verdict.h"

enum search_linux_control_id {
    id_search_linux_label = 380, id_search_linux_choice, id_search_linux_give,
};

/* its row at y, under Wine; the y where the report starts */
int search_linux_make(int y);

/* a line to put after the probe's own text: under Wine, why an open was
   refused; empty otherwise */
std::string search_linux_probe_note(const probe_result& result);

/* the list of devices for the report, after a search over ports (the
   names probed) with results; fills the offer. Empty on Windows. */
std::string search_linux_report(const std::vector<std::string>& ports, const std::vector<probe_result>& results,
                                bool searched);

/* a click on its controls: what to add to the report (false: not its own) */
bool search_linux_command(int id, std::string& report);

#endif
