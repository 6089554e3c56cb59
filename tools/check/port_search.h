/*
 * The Suchen page's work: the COM ports Windows knows, each probed the way
 * the driver probes the box, with frames that carry the output 0, so no
 * probe ever switches a motor on.
 */
#ifndef PORT_SEARCH_H
#define PORT_SEARCH_H

#include <string>
#include <vector>

#include "probe_verdict.h"

/* HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, in the order of their numbers */
std::vector<std::string> known_com_ports();

/* open the port with the driver's settings, send the master frame, then
   the master-and-slave frame, and close it again */
probe_result probe_port(const std::string& port);

#endif
