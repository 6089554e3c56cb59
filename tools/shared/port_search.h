/*
 * The port search of the tools (the check program's Suchen page): the COM
 * ports Windows knows, each probed the way the driver probes the box, with frames that carry the output 0, so no
 * probe ever switches a motor on.
 */
#ifndef PORT_SEARCH_H
#define PORT_SEARCH_H

#include <functional>
#include <string>
#include <vector>

#include "probe_verdict.h"

/* HKLM\HARDWARE\DEVICEMAP\SERIALCOMM and the COM names among the DOS
   device names, in the order of their numbers */
std::vector<listed_port> known_com_ports();

/* open the port with the driver's settings, send the master frame, then
   the master-and-slave frame, and close it again. When cancelled() says
   so once the open returns, the port is closed at once and nothing sent. */
probe_result probe_port(const std::string& port, const std::function<bool()>& cancelled = {});

#endif
