/*
 * The USB page's verdict on the copies of Zendro40.DLL along the host's
 * search order: Windows takes the first copy it meets. Only a 32-bit DLL
 * is one the 32-bit host can load; a copy of another kind is never
 * "found": usbZendro40.dll then fails to load (Windows error 193, "not a
 * valid Win32 application"; Wine says 126), and the verdict names the file
 * and what to put where. Pure code: usb_search.cpp reads the files.
 */
#ifndef USB_VERDICT_H
#define USB_VERDICT_H

#include <string>
#include <vector>

#include "pe_header.h"

struct vendor_copy {
    std::string folder;
    bool present = false;
    pe_kind kind = pe_not_a_program;
    bool practice = false;   /* our practice box */
};

/* the copy Windows takes for the host: the first present one; -1 if none */
int copy_the_host_takes(const std::vector<vendor_copy>& in_search_order);

/* what a copy is: "da, eine 32-Bit-DLL: Karvi kann sie laden", ...;
   "nicht da" */
std::string copy_text(const vendor_copy& copy, bool for_host);

/* the closing verdict; host_folder: Karvi's program folder, empty when
   unknown (it is the first place in the order) */
std::string host_verdict(const std::vector<vendor_copy>& in_search_order, const std::string& host_folder);

#endif
