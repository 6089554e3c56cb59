/*
 * The wording of the Linux part of the Suchen page, shown only under
 * Wine: the list of serial devices with their COM names and what the
 * search found there, the COM names whose device is gone, the offer of a
 * COM name by the device's stable name and what came of writing it, and
 * the hint that Linux refuses a device to a user outside the group
 * dialout. Pure code (linux_devices.h gives the rows).
 */
#ifndef LINUX_DEVICE_TEXT_H
#define LINUX_DEVICE_TEXT_H

#include <string>
#include <vector>

#include "linux_devices.h"

/* what the search did with a COM name */
struct com_search_state {
    std::vector<std::string> probed;      /* the COM names the search opened */
    std::vector<std::string> answering;   /* of those, where a box answered */
    bool searched = false;                /* a search has ended */
};

/* the whole list, with its head; devices_folder is the folder read as /dev */
std::string linux_device_list_text(const std::vector<device_row>& rows, const std::vector<com_binding>& gone,
                                   const com_search_state& search, const std::string& devices_folder);

/* the list could not be read: Wine does not translate the folder, or cannot list it */
std::string linux_list_unreadable_text(const std::string& devices_folder);

/* the offer's entry in its list: "COM9 für /dev/serial/by-id/…" */
std::string offer_choice_text(unsigned number, const std::string& stable);

/* written, and what the teacher does next */
std::string com_name_written_text(unsigned number, const std::string& stable);
/* the write failed with Windows' error */
std::string com_name_not_written_text(unsigned number, const std::string& stable, unsigned long error);

/* an open refused under Wine: Linux' rights on the device */
std::string dialout_hint_text();

#endif
