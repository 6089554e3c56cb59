/*
 * The list of COM ports a search probes: the names Windows lists under
 * HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, and the COM names among its DOS
 * device names (QueryDosDeviceA), where virtual COM drivers that register
 * nothing in SERIALCOMM, and a port that Wine maps by hand, appear too.
 * Pure code: the Windows calls are in port_search_win32.cpp.
 */
#ifndef PORT_LIST_H
#define PORT_LIST_H

#include <stddef.h>
#include <string>
#include <vector>

#include "probe_verdict.h"

/* the COM names in QueryDosDeviceA's list (names ending in "\0\0");
   other devices (LPT1, C:, NUL, ...) are left out */
std::vector<std::string> com_names_in_device_list(const char* list, size_t size);

/* both lists as one, each port once, in the order of their numbers */
std::vector<listed_port> merge_port_lists(const std::vector<std::string>& serialcomm,
                                          const std::vector<std::string>& device_names);

#endif
