/*
 * The Linux part of the Suchen page. The list is read afresh for each
 * report (the teacher may plug an adapter in between), and the offer
 * holds what was listed: the stable name of each device without a COM
 * name and the free number it would get. A written Ports value changes
 * nothing until Wine starts again, so after a write the list says so for
 * that name, and the next offer takes the next number.
 */
#include "page_search_linux.h"

#include "linux_device_text.h"
#include "page_frame.h"
#include "wine_detect.h"
#include "wine_serial_devices.h"
#include "text_1252.h"

namespace {

struct offer {
    std::string stable;
};

struct linux_state {
    bool shown = false;
    std::vector<offer> offers;
    unsigned number = 0;   /* the free number the offers take */
    std::vector<std::string> ports;
    std::vector<probe_result> results;
    bool searched = false;
} state;

void fill_offers(const std::vector<device_row>& rows, unsigned number)
{
    state.offers.clear();
    state.number = number;
    HWND choice = control(id_search_linux_choice);
    SendMessageW(choice, CB_RESETCONTENT, 0, 0);
    for (const device_row& r : rows)
        if (needs_com_name(r, rows)) {
            state.offers.push_back({stable_name(r, rows)});
            SendMessageW(choice, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(wide(offer_choice_text(number, state.offers.back().stable)).c_str()));
        }
    if (!state.offers.empty())
        SendMessageW(choice, CB_SETCURSEL, 0, 0);
    EnableWindow(choice, !state.offers.empty());
    EnableWindow(control(id_search_linux_give), !state.offers.empty());
}

std::string list_text()
{
    const wine_serial_view view = read_wine_serial_view();
    if (!view.readable) {
        fill_offers({}, 0);
        return linux_list_unreadable_text(view.devices_folder);
    }
    std::vector<device_row> rows = group_devices(view.names);
    const std::vector<com_binding> gone = attach_com_names(rows, view.bindings);
    com_search_state search;
    search.searched = state.searched;
    for (const probe_result& r : state.results) {
        if (!r.cancelled)
            search.probed.push_back(r.port);
        if (box_answers(r))
            search.answering.push_back(r.port);
    }
    fill_offers(rows, free_com_number(view.ports_names, view.dosdevices_names, view.serialcomm_names));
    return linux_device_list_text(rows, gone, search, view.devices_folder);
}

}

int search_linux_make(int y)
{
    state = linux_state();
    state.shown = running_under_wine();
    if (!state.shown)
        return y;
    add_control(page_search, L"STATIC", "Linux-Adapter:", SS_LEFT, 12, y + 5, 100, 20, id_search_linux_label);
    add_control(page_search, L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 116, y + 1, 370, 200,
                id_search_linux_choice);
    add_button(page_search, "Festen COM-Namen geben", 494, y, 174, id_search_linux_give);
    EnableWindow(control(id_search_linux_choice), FALSE);
    EnableWindow(control(id_search_linux_give), FALSE);
    return y + 32;
}

std::string search_linux_probe_note(const probe_result& result)
{
    const unsigned long error_access_denied = 5;
    /* refused while another program holds the lock: that program has
       it, the Linux user's rights are not in question */
    return state.shown && result.open_error == error_access_denied && !result.lock_held ? dialout_hint_text()
                                                                                          : std::string();
}

std::string search_linux_report(const std::vector<std::string>& ports, const std::vector<probe_result>& results,
                                bool searched)
{
    if (!state.shown)
        return std::string();
    state.ports = ports;
    state.results = results;
    state.searched = searched;
    return "\r\n" + list_text();
}

bool search_linux_command(int id, std::string& report)
{
    if (id == id_search_linux_choice || id == id_search_linux_label)
        return true;
    if (id != id_search_linux_give)
        return false;
    if (!state.shown)
        return true;
    const LRESULT i = SendMessageW(control(id_search_linux_choice), CB_GETCURSEL, 0, 0);
    if (i < 0 || static_cast<size_t>(i) >= state.offers.size())
        return true;
    const offer chosen = state.offers[i];
    const unsigned number = state.number;
    const unsigned long error = write_wine_port(number, chosen.stable);
    report += "\r\n" + (error == 0 ? com_name_written_text(number, chosen.stable)
                                   : com_name_not_written_text(number, chosen.stable, error));
    report += "\r\n" + list_text();
    return true;
}
