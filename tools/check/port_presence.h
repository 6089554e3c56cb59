/*
 * Whether a COM name is one this PC knows: one of the ports the search
 * lists (SERIALCOMM and the DOS device names) or, under Wine, a name its
 * Ports key maps or a comN link in the prefix's dosdevices folder. A name
 * no list knows is written into comZendro.INI only after a question: the
 * USB-serial adapter behind it may be out right now, or the number
 * mistyped.
 */
#ifndef PORT_PRESENCE_H
#define PORT_PRESENCE_H

#include <string>
#include <vector>

/* every COM name the lists know, upper case, each once */
std::vector<std::string> ports_this_pc_knows();

/* port (e.g. "COM7", any case) is among them */
bool port_known_here(const std::string& port);

#endif
