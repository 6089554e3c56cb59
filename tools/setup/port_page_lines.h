/*
 * What the setup's helper tells the wizard's „Anschluss“ page: the lines
 * of a port search as the page reads them from the helper's file, and
 * the verdict on a port the teacher typed, by the rule the setup's
 * /PORT= follows (setting_rules.h), so that the page and a school's
 * script cannot accept different ports. Pure code.
 *
 * A search line is three fields split by tabs, the first a letter:
 *   P  (empty)  "Prüfe COM7 (2 von 4) …"      a port is being opened
 *   J  COM7     "COM7: Interface antwortet…"  a box answered
 *   N  COM8     "COM8: Lässt sich öffnen…"    no box there
 *   E  (empty)  "Fertig: 4 Anschlüsse geprüft." the search is over
 */
#ifndef PORT_PAGE_LINES_H
#define PORT_PAGE_LINES_H

#include <stddef.h>
#include <string>

#include "probe_verdict.h"

std::string search_progress_line(const std::string& port, size_t number, size_t total);
std::string search_result_line(const probe_result& result);
std::string search_end_line(size_t total);

struct typed_port {
    bool usable = false;
    std::string port;     /* as it goes into comZendro.INI: "com7" is COM7 */
    std::string reason;   /* why not, for the page; empty when usable */
};

/* the field as typed; blanks at either end do not count */
typed_port judge_typed_port(const std::string& typed);

#endif
