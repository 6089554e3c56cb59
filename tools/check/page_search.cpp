/*
 * The Suchen page: every COM port the PC knows gets the driver's probe,
 * on the search's worker thread (search_worker), so the window goes on
 * answering while a port takes seconds to open. Each step comes back as a
 * message to the window, which the frame hands here; the page keeps the
 * report so far and offers the ports a box answered on, of which the one
 * chosen goes to the other pages (choose_found_port).
 */
#include <string>
#include <vector>

#include "live_view.h"
#include "page_frame.h"
#include "page_search_linux.h"
#include "pages.h"
#include "port_search.h"
#include "search_worker.h"
#include "text_1252.h"

namespace {

/* the worker's number, its ports, and the report so far */
struct search_state {
    long number = 0;
    bool searching = false;
    std::vector<std::string> ports;
    std::vector<probe_result> results;
    std::string report;
} state;

/* the ports a box answered on, to choose among; with one it is chosen */
void offer_found_ports(const std::vector<std::string>& ports)
{
    set_found_ports(ports);
    HWND choice = control(id_search_choice);
    SendMessageW(choice, CB_RESETCONTENT, 0, 0);
    for (const auto& p : ports)
        SendMessageW(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(p).c_str()));
    EnableWindow(choice, !ports.empty());
    if (ports.size() == 1) {
        SendMessageW(choice, CB_SETCURSEL, 0, 0);
        choose_found_port(ports[0]);
    }
}

void on_search_choice()
{
    const LRESULT i = SendMessageW(control(id_search_choice), CB_GETCURSEL, 0, 0);
    if (i >= 0 && static_cast<size_t>(i) < found_ports().size())
        choose_found_port(found_ports()[i]);
}

void end_search(bool cancelled)
{
    state.searching = false;
    size_t probed = 0;
    for (const auto& r : state.results)
        probed += r.cancelled ? 0 : 1;
    set_text(id_search_progress, finished_text(probed, state.ports.size(), cancelled));
    const auto answering = answering_ports(state.results);
    state.report += "\r\n" + search_summary(answering, cancelled);
    state.report += search_linux_report(state.ports, state.results, true);
    set_text(id_search_report, state.report);
    offer_found_ports(answering);
    EnableWindow(control(id_search_start), TRUE);
    EnableWindow(control(id_search_cancel), FALSE);
}

/* the ports are probed on the search's worker thread; each step comes
   back as a message (on_search_message) */
void run_search()
{
    if (search_running())
        return;   /* one search at a time, and none while a cancelled one still closes its port */
    live_disconnect();   /* the live view's port would be busy */
    const auto ports = known_com_ports();
    state.ports.clear();
    for (const auto& p : ports)
        state.ports.push_back(p.name);
    state.results.clear();
    state.report = port_list_text(ports) +
                   "\r\nJeder Anschluss bekommt die Abfrage des Treibers, einmal ohne und einmal mit "
                   "Erweiterungs-Interface (alle Ausgänge aus):\r\n\r\n";
    offer_found_ports({});
    set_text(id_search_report, state.report);
    set_text(id_search_progress, "");
    state.searching = true;
    if (ports.empty()) {
        end_search(false);
        return;
    }
    state.number = search_start(main_window(), state.ports);
    if (state.number == 0) {
        set_text(id_search_progress, "Die Suche ließ sich nicht starten.");
        state.searching = false;
        return;
    }
    EnableWindow(control(id_search_start), FALSE);
    EnableWindow(control(id_search_cancel), TRUE);
}

void cancel_search()
{
    if (!state.searching)
        return;
    search_cancel();
    EnableWindow(control(id_search_cancel), FALSE);
    set_text(id_search_progress,
             "Wird abgebrochen: der Anschluss, der gerade geöffnet wird, wird gleich wieder geschlossen …");
}

bool on_search_message(UINT message, WPARAM number, LPARAM lparam)
{
    if (message != search_message_probing && message != search_message_result && message != search_message_done)
        return false;
    probe_result* result = message == search_message_result ? reinterpret_cast<probe_result*>(lparam) : nullptr;
    const bool ours = state.searching && static_cast<long>(number) == state.number;
    if (ours && message == search_message_probing && static_cast<size_t>(lparam) < state.ports.size() &&
        search_is_current(state.number))
        set_text(id_search_progress, progress_text(state.ports[lparam], lparam + 1, state.ports.size()));
    if (ours && result) {
        state.results.push_back(*result);
        state.report += probe_text(*result) + search_linux_probe_note(*result) + "\r\n";
        set_text(id_search_report, state.report);
    }
    if (ours && message == search_message_done)
        end_search(lparam != 0);
    delete result;
    return true;
}

void make()
{
    state = search_state();
    add_button(page_search, "Suchen", 12, page_top, 130, id_search_start);
    add_button(page_search, "Abbrechen", 152, page_top, 130, id_search_cancel);
    EnableWindow(control(id_search_cancel), FALSE);
    add_control(page_search, L"STATIC", "Interface an:", SS_LEFT, 300, page_top + 5, 90, 20, -1);
    add_control(page_search, L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 394, page_top + 1, 120,
                200, id_search_choice);
    EnableWindow(control(id_search_choice), FALSE);
    add_control(page_search, L"STATIC", "", SS_LEFT, 12, page_top + 32, full_width, 20, id_search_progress);
    add_report(page_search, search_linux_make(page_top + 56), id_search_report);
}

bool command(int id, int code)
{
    if (search_linux_command(id, state.report)) {
        set_text(id_search_report, state.report);
        return true;
    }
    switch (id) {
    case id_search_start: run_search(); return true;
    case id_search_cancel: cancel_search(); return true;
    case id_search_choice:
        if (code == CBN_SELCHANGE)
            on_search_choice();
        return true;
    }
    return false;
}

/* what the search had found before the restart with administrator rights */
void carry_found(const start_options& options)
{
    if (options.found.empty())
        return;
    state.report = "Vor dem Neustart mit Administratorrechten gefunden:\r\n\r\n" + search_summary(options.found, false);
    set_text(id_search_report, state.report);
    offer_found_ports(options.found);
    for (size_t i = 0; i < options.found.size(); ++i)
        if (options.found[i] == options.port) {
            SendMessageW(control(id_search_choice), CB_SETCURSEL, i, 0);
            choose_found_port(options.port);
        }
}

}

bool search_running() { return state.searching || search_worker_running(); }

const page_calls search_page_calls = {make, nullptr, command, on_search_message, run_search, nullptr, carry_found};
