/*
 * The window and its pages. Each page is a handful of controls over a
 * read-only text with the page's findings; the work behind each button is
 * in the file of its concern (driver_setup, port_search, ini_file,
 * live_view, usb_search, install). Everything the live page switches on
 * is switched off when the page is left, on Escape, when the window
 * closes and when Windows ends the session.
 */
#include "check_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <vector>

#include "driver_setup.h"
#include "ini_file.h"
#include "install.h"
#include "live_view.h"
#include "port_search.h"
#include "port_check.h"
#include "search_worker.h"
#include "settings_explain.h"
#include "start_options.h"
#include "text_1252.h"
#include "usb_search.h"

namespace {

const wchar_t window_class[] = L"InterfacePruefung";
const char* const page_titles[page_count] = {"Einstellungen", "Suchen", "Übernehmen", "Live", "USB", "Installieren"};
const char* const page_names[page_count] = {"einstellungen", "suchen", "uebernehmen", "live", "usb", "installieren"};
const int width = 680, height = 560;

struct window_state {
    HWND main = nullptr;
    HWND tab = nullptr;
    HFONT font = nullptr;
    std::vector<HWND> controls[page_count];
    check_page page = page_settings;
    std::string found_port;        /* the port chosen among those a box answered on */
    std::vector<std::string> found_ports;   /* every port a box answered on */
    bool slave_chosen = false;     /* the teacher set the slave box: the INI's Slave no longer fills it */
    /* the search: the worker's number, its ports, and the report so far */
    long search_number = 0;
    bool searching = false;
    std::vector<std::string> search_ports;
    std::vector<probe_result> search_results;
    std::string search_report;
    std::string host_program;
    /* live view */
    long rounds = 0;
    long rounds_this_second = 0;
    DWORD second_start = 0;
    DWORD round_start = 0;
    long rate = 0;
} state;

HWND item(int id) { return GetDlgItem(state.main, id); }

HWND add(check_page page, const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w, int h, int id,
         DWORD ex_style = 0)
{
    HWND h_ = CreateWindowExW(ex_style, cls, wide(text).c_str(), WS_CHILD | style, x, y, w, h, state.main,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(h_, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), TRUE);
    state.controls[page].push_back(h_);
    return h_;
}

HWND add_button(check_page page, const std::string& text, int x, int y, int w, int id)
{
    return add(page, L"BUTTON", text, WS_TABSTOP | BS_PUSHBUTTON, x, y, w, 26, id);
}

HWND add_report(check_page page, int y, int id)
{
    return add(page, L"EDIT", "", WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 12, y, width - 32,
               height - y - 16, id, WS_EX_CLIENTEDGE);
}

void set(int id, const std::string& text) { set_text(item(id), text); }

/* ---- Einstellungen ---- */

driver_setup read_settings_page()
{
    const driver_setup setup = read_driver_setup();
    set(id_settings_report, settings_report(setup));
    return setup;
}

/* ---- Suchen ---- */

void choose_found_port(const std::string& port)
{
    state.found_port = port;
    set(id_apply_port, port);
    set(id_install_ini, "comZendro.INI für " + port + " anlegen");
}

/* the ports a box answered on, to choose among; with one it is chosen */
void offer_found_ports(const std::vector<std::string>& ports)
{
    state.found_ports = ports;
    state.found_port.clear();
    HWND choice = item(id_search_choice);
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
    const LRESULT i = SendMessageW(item(id_search_choice), CB_GETCURSEL, 0, 0);
    if (i >= 0 && static_cast<size_t>(i) < state.found_ports.size())
        choose_found_port(state.found_ports[i]);
}

void end_search(bool cancelled)
{
    state.searching = false;
    size_t probed = 0;
    for (const auto& r : state.search_results)
        probed += r.cancelled ? 0 : 1;
    set(id_search_progress, finished_text(probed, state.search_ports.size(), cancelled));
    const auto answering = answering_ports(state.search_results);
    state.search_report += "\r\n" + search_summary(answering, cancelled);
    set(id_search_report, state.search_report);
    offer_found_ports(answering);
    EnableWindow(item(id_search_start), TRUE);
    EnableWindow(item(id_search_cancel), FALSE);
}

/* the ports are probed on the search's worker thread; each step comes
   back as a message (on_search_message) */
void run_search()
{
    if (state.searching || search_worker_running())
        return;   /* one search at a time, and none while a cancelled one still closes its port */
    live_disconnect();   /* the live view's port would be busy */
    const auto ports = known_com_ports();
    state.search_ports.clear();
    for (const auto& p : ports)
        state.search_ports.push_back(p.name);
    state.search_results.clear();
    state.search_report = port_list_text(ports) +
                          "\r\nJeder Anschluss bekommt die Abfrage des Treibers, einmal ohne und einmal mit "
                          "Erweiterungs-Interface (alle Ausgänge aus):\r\n\r\n";
    offer_found_ports({});
    set(id_search_report, state.search_report);
    set(id_search_progress, "");
    state.searching = true;
    if (ports.empty()) {
        end_search(false);
        return;
    }
    state.search_number = search_start(state.main, state.search_ports);
    if (state.search_number == 0) {
        set(id_search_progress, "Die Suche ließ sich nicht starten.");
        state.searching = false;
        return;
    }
    EnableWindow(item(id_search_start), FALSE);
    EnableWindow(item(id_search_cancel), TRUE);
}

void cancel_search()
{
    if (!state.searching)
        return;
    search_cancel();
    EnableWindow(item(id_search_cancel), FALSE);
    set(id_search_progress, "Wird abgebrochen: der Anschluss, der gerade geöffnet wird, wird gleich wieder geschlossen …");
}

void on_search_message(UINT message, WPARAM number, LPARAM lparam)
{
    probe_result* result = message == search_message_result ? reinterpret_cast<probe_result*>(lparam) : nullptr;
    const bool ours = state.searching && static_cast<long>(number) == state.search_number;
    if (ours && message == search_message_probing && static_cast<size_t>(lparam) < state.search_ports.size() &&
        search_is_current(state.search_number))
        set(id_search_progress, progress_text(state.search_ports[lparam], lparam + 1, state.search_ports.size()));
    if (ours && result) {
        state.search_results.push_back(*result);
        state.search_report += probe_text(*result) + "\r\n";
        set(id_search_report, state.search_report);
    }
    if (ours && message == search_message_done)
        end_search(lparam != 0);
    delete result;
}

/* ---- Übernehmen ---- */

std::string rights_notes(const driver_setup& setup)
{
    std::string t;
    const std::string store = virtual_store_notice(setup);
    if (!store.empty())
        t += "\r\n" + store + "\r\n";
    const std::string elevated = elevation_notice(setup.elevated);
    if (!elevated.empty())
        t += "\r\n" + elevated + "\r\n";
    return t;
}

void show_apply_page()
{
    const driver_setup setup = read_driver_setup();
    std::string t;
    if (setup.outcome != lookup_ok)
        t = "Der Treiber meldet „" + setup.failure_message + "“. Berichtigen Sie zuerst LOGOTreiber.\r\n";
    else
        t = "Geschrieben wird in: " + setup.ini_file + "\r\nDort liest der Treiber jetzt: Name „" +
            setup.facts.name + "“, Slave „" + setup.facts.slave + "“, also " + setup.facts.port +
            (setup.facts.slave_mode == 2 ? " mit" : " ohne") + " Erweiterungs-Interface.\r\n";
    /* until a search has found the box, the port shows what the driver
       reads; the slave setting does until the teacher changes it, since a
       search cannot tell whether an extension box is there */
    if (state.found_port.empty() && setup.outcome == lookup_ok)
        set(id_apply_port, setup.facts.port);
    if (!state.slave_chosen && setup.outcome == lookup_ok)
        SendMessageW(item(id_apply_slave), BM_SETCHECK, setup.facts.slave_mode == 2 ? BST_CHECKED : BST_UNCHECKED, 0);
    t += rights_notes(setup);
    set(id_apply_report, t);
}

void write_apply(const std::string& port_text, bool extension, int report_id)
{
    const driver_setup setup = read_driver_setup();
    std::string port = port_text;
    const port_to_write verdict = judge_port_to_write(port);
    std::string t;
    if (setup.outcome != lookup_ok) {
        t = "Nicht geschrieben: der Treiber meldet „" + setup.failure_message + "“. Berichtigen Sie zuerst "
            "LOGOTreiber.\r\n";
    } else if (!unusable_directory_reason(setup.facts).empty()) {
        t = "Nicht geschrieben: " + unusable_directory_reason(setup.facts) + "\r\n";
    } else if (verdict == port_not_com) {
        t = "Nicht geschrieben: „" + port + "“ ist kein COM-Anschluss (etwa COM3).\r\n";
    } else if (verdict == port_renamed) {
        t = "Nicht geschrieben: aus „" + port + "“ macht der Treiber " + driver_port(port) +
            ". Geben Sie dem Anschluss im Gerätemanager eine Nummer, die der Treiber ganz liest.\r\n";
    } else {
        const ini_write_result r = write_ini_settings(setup.ini_file, port, extension ? "2" : "1");
        t = ini_write_text(setup.ini_file, r);
        EnableWindow(item(id_apply_elevate), r.needs_admin);
        if (r.written) {
            const driver_setup after = read_driver_setup();
            t += "Der Treiber öffnet jetzt " + after.facts.port +
                 (after.facts.slave_mode == 2 ? ", mit Erweiterungs-Interface.\r\n" : ", ohne Erweiterungs-Interface.\r\n");
        }
        t += rights_notes(setup);
    }
    set(report_id, t);
}

void restart_elevated(check_page page)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const bool slave = SendMessageW(item(id_apply_slave), BM_GETCHECK, 0, 0) == BST_CHECKED;
    const std::wstring parameters =
        wide(std::string("/seite:") + page_names[page] + " " +
             restart_arguments(get_text(item(id_apply_port)), slave ? 2 : 1, state.found_ports));
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.hwnd = state.main;
    info.lpVerb = L"runas";
    info.lpFile = path;
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info))
        PostMessageW(state.main, WM_CLOSE, 0, 0);
}

/* ---- Live ---- */

void show_motor(int motor, int direction)
{
    static const int order[3] = {1, 0, 2};   /* links, aus, rechts */
    for (int i = 0; i < 3; ++i)
        SendMessageW(item(id_live_motor + 3 * (motor - 1) + i), BM_SETCHECK,
                     order[i] == direction ? BST_CHECKED : BST_UNCHECKED, 0);
}

void show_all_off()
{
    for (int m = 1; m <= 8; ++m)
        show_motor(m, 0);
}

void live_off()
{
    live_all_off();
    show_all_off();
}

void live_stop()
{
    if (!live_connected())
        return;
    live_disconnect();
    show_all_off();
    set(id_live_connect, "Verbinden");
    set(id_live_status, "Getrennt: alle Ausgänge sind aus.");
}

void live_start()
{
    if (state.searching || search_worker_running()) {
        set(id_live_status, "Die Suche auf der Seite „Suchen“ läuft noch. Verbinden Sie, wenn sie fertig ist.");
        return;
    }
    const driver_setup setup = read_driver_setup();
    const bool usb = SendMessageW(item(id_live_usb), BM_GETCHECK, 0, 0) == BST_CHECKED;
    std::string folder = setup.directory, note;
    if (folder.empty()) {
        folder = own_folder();
        note = " (LOGOTreiber nennt keinen Treiberordner: der Treiber kommt aus dem Ordner dieses Programms)";
    }
    const std::string dll = folder + (usb ? "\\usbZendro40.dll" : "\\comZendro.dll");
    const int inputs = !usb && setup.facts.slave_mode == 2 ? 16 : 8;
    for (int i = 0; i < 16; ++i)
        EnableWindow(item(id_live_lamp + i), i < inputs);
    for (int m = 5; m <= 8; ++m)
        for (int i = 0; i < 3; ++i)
            EnableWindow(item(id_live_motor + 3 * (m - 1) + i), usb || setup.facts.slave_mode == 2);
    /* the serial driver scales its readings to 0-255, the USB driver hands
       on the vendor library's 0-1023 */
    for (int c = 0; c < 2; ++c)
        SendMessageW(item(id_live_analog_bar + c), PBM_SETRANGE, 0, MAKELPARAM(0, usb ? 1023 : 255));
    if (!file_exists(dll)) {
        set(id_live_status, dll + " fehlt. Kopieren Sie die Treiber in den Treiberordner (Seite „Installieren“).");
        return;
    }
    std::string message;
    const bool ok = live_connect(dll, inputs, message);
    std::string t = (ok ? "Verbunden: " : "") + dll + note;
    if (!message.empty())
        t += "\r\nDer Treiber meldet: „" + message + "“";
    set(id_live_status, t);
    if (ok)
        set(id_live_connect, "Trennen");
    state.rounds = state.rounds_this_second = state.rate = 0;
    state.second_start = state.round_start = GetTickCount();
    show_all_off();
}

void live_show(const live_reading& r)
{
    for (int i = 0; i < 16; ++i)
        SendMessageW(item(id_live_lamp + i), BM_SETCHECK, r.inputs[i] ? BST_CHECKED : BST_UNCHECKED, 0);
    for (int c = 0; c < 2; ++c) {
        SendMessageW(item(id_live_analog_bar + c), PBM_SETPOS, r.analog[c] < 0 ? 0 : r.analog[c], 0);
        set(id_live_analog_value + c, r.analog[c] < 0 ? std::string("keine Antwort") : std::to_string(r.analog[c]));
    }
    ++state.rounds;
    ++state.rounds_this_second;
    const DWORD now = GetTickCount();
    if (now - state.second_start >= 1000) {
        state.rate = state.rounds_this_second * 1000 / static_cast<long>(now - state.second_start);
        state.rounds_this_second = 0;
        state.second_start = now;
    }
    set(id_live_rate, "Runde " + std::to_string(state.rounds) + ", " + std::to_string(state.rate) +
                          " Runden je Sekunde" + (r.answered ? std::string() : ": die Box antwortet nicht"));
}

void live_tick()
{
    live_reading reading;
    if (!live_step(reading))
        return;
    live_show(reading);
    /* a driver that answers at once (USB) would spin: at most 50 rounds a second */
    const DWORD spent = GetTickCount() - state.round_start;
    if (spent < 20)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20 - spent, QS_ALLINPUT);
    state.round_start = GetTickCount();
}

/* ---- USB ---- */

void run_usb_check()
{
    if (state.host_program.empty())
        state.host_program = find_host_program();
    const driver_setup setup = read_driver_setup();
    std::string t = state.host_program.empty() ? std::string("Karvi-Programm: nicht gefunden\r\n")
                                               : "Karvi-Programm: " + state.host_program + "\r\n";
    set(id_usb_report, t + usb_report(state.host_program, setup.directory));
}

void choose_host()
{
    wchar_t file[MAX_PATH] = L"";
    OPENFILENAMEW o = {};
    o.lStructSize = sizeof o;
    o.hwndOwner = state.main;
    o.lpstrFilter = L"Programme (*.exe)\0*.exe\0";
    o.lpstrFile = file;
    o.nMaxFile = MAX_PATH;
    o.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&o))
        return;
    char path[MAX_PATH * 2];
    WideCharToMultiByte(CP_ACP, 0, file, -1, path, sizeof path, nullptr, nullptr);
    state.host_program = path;
    remember_host_program(path);
    run_usb_check();
}

/* ---- Installieren ---- */

void run_install()
{
    const driver_setup setup = read_driver_setup();
    const std::string unusable = setup.outcome == lookup_ok ? unusable_directory_reason(setup.facts) : "";
    std::string directory = setup.outcome == lookup_ok && unusable.empty() ? setup.directory : "";
    /* a driver this program loaded cannot be replaced, nor copied onto itself */
    live_stop();
    const install_result r = install_drivers(own_folder(), directory, unusable);
    std::string t = "Aus " + own_folder() + "\r\nin den Treiberordner " +
                    (directory.empty() ? std::string("(keiner)") : directory) + ":\r\n\r\n" + r.text;
    if (!r.ini_exists && r.copied) {
        if (state.found_port.empty())
            t += "Suchen Sie das Interface auf der Seite „Suchen“; danach legt „comZendro.INI … anlegen“ "
                 "die Datei für den gefundenen Anschluss an.\r\n";
        EnableWindow(item(id_install_ini), !state.found_port.empty());
    }
    if (r.needs_admin)
        t += "\r\nStarten Sie das Programm mit Administratorrechten neu (Seite „Übernehmen“).\r\n";
    t += rights_notes(setup);
    set(id_install_report, t);
}

/* ---- pages ---- */

void make_pages()
{
    const int top = 40;
    add_button(page_settings, "Neu lesen", 12, top, 130, id_settings_read);
    add_report(page_settings, top + 34, id_settings_report);

    add_button(page_search, "Suchen", 12, top, 130, id_search_start);
    add_button(page_search, "Abbrechen", 152, top, 130, id_search_cancel);
    EnableWindow(item(id_search_cancel), FALSE);
    add(page_search, L"STATIC", "Interface an:", SS_LEFT, 300, top + 5, 90, 20, -1);
    add(page_search, L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 394, top + 1, 120, 200,
        id_search_choice);
    EnableWindow(item(id_search_choice), FALSE);
    add(page_search, L"STATIC", "", SS_LEFT, 12, top + 32, width - 32, 20, id_search_progress);
    add_report(page_search, top + 56, id_search_report);

    add(page_apply, L"STATIC", "Anschluss:", SS_LEFT, 12, top + 5, 80, 20, -1);
    add(page_apply, L"EDIT", "", WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL, 96, top + 2, 90, 24, id_apply_port,
        WS_EX_CLIENTEDGE);
    add(page_apply, L"BUTTON", "mit Erweiterungs-Interface (Slave=2)", WS_TABSTOP | BS_AUTOCHECKBOX, 204, top + 2,
        300, 24, id_apply_slave);
    add_button(page_apply, "In comZendro.INI schreiben", 12, top + 34, 220, id_apply_write);
    add_button(page_apply, "Mit Administratorrechten neu starten", 244, top + 34, 280, id_apply_elevate);
    EnableWindow(item(id_apply_elevate), FALSE);
    add_report(page_apply, top + 68, id_apply_report);

    add(page_live, L"BUTTON", "Serielles Interface (comZendro.dll)", WS_GROUP | WS_TABSTOP | BS_RADIOBUTTON, 12,
        top, 280, 22, id_live_serial);
    add(page_live, L"BUTTON", "USB-Interface (usbZendro40.dll)", BS_RADIOBUTTON, 300, top, 280, 22, id_live_usb);
    CheckRadioButton(state.main, id_live_serial, id_live_usb, id_live_serial);
    /* WS_GROUP ends the group of the two driver buttons */
    add(page_live, L"BUTTON", "Verbinden", WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 12, top + 26, 130, 26, id_live_connect);
    add_button(page_live, "Alles aus (Esc)", 152, top + 26, 130, id_live_all_off);
    add(page_live, L"STATIC", "Nicht verbunden.", SS_LEFT, 12, top + 58, width - 32, 48, id_live_status);
    add(page_live, L"BUTTON", "Eingänge", BS_GROUPBOX, 12, top + 110, width - 32, 68, -1);
    for (int i = 0; i < 16; ++i)
        add(page_live, L"BUTTON", std::to_string(i + 1), BS_CHECKBOX, 24 + (i % 8) * 78, top + 128 + (i / 8) * 22, 70,
            20, id_live_lamp + i);
    add(page_live, L"BUTTON", "Analogeingänge", BS_GROUPBOX, 12, top + 182, width - 32, 68, -1);
    for (int c = 0; c < 2; ++c) {
        const int y = top + 200 + c * 24;
        add(page_live, L"STATIC", c == 0 ? "Analog 1" : "Analog 2", SS_LEFT, 24, y + 2, 70, 20, -1);
        HWND bar = add(page_live, PROGRESS_CLASSW, "", 0, 100, y, 420, 20, id_live_analog_bar + c);
        SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 255));
        add(page_live, L"STATIC", "", SS_LEFT, 532, y + 2, 120, 20, id_live_analog_value + c);
    }
    add(page_live, L"BUTTON", "Motoren", BS_GROUPBOX, 12, top + 254, width - 32, 176, -1);
    static const char* const directions[3] = {"links", "aus", "rechts"};
    for (int m = 1; m <= 8; ++m) {
        const int x = 24 + ((m - 1) / 4) * 322, y = top + 274 + ((m - 1) % 4) * 38;
        add(page_live, L"STATIC", "M" + std::to_string(m), SS_LEFT, x, y + 4, 36, 20, -1);
        for (int i = 0; i < 3; ++i)
            add(page_live, L"BUTTON", directions[i], (i == 0 ? WS_GROUP : 0) | BS_AUTORADIOBUTTON, x + 40 + i * 84, y,
                80, 26, id_live_motor + 3 * (m - 1) + i);
    }
    add(page_live, L"STATIC", "", SS_LEFT, 12, top + 438, width - 32, 22, id_live_rate);
    show_all_off();

    add_button(page_usb, "Prüfen", 12, top, 130, id_usb_check);
    add_button(page_usb, "Karvi-Programm wählen …", 152, top, 220, id_usb_choose_host);
    add_report(page_usb, top + 34, id_usb_report);

    add_button(page_install, "Treiber installieren", 12, top, 180, id_install_start);
    add_button(page_install, "comZendro.INI anlegen", 202, top, 260, id_install_ini);
    EnableWindow(item(id_install_ini), FALSE);
    add_report(page_install, top + 34, id_install_report);
    set(id_install_report, "Kopiert comZendro.dll und usbZendro40.dll aus dem Ordner dieses Programms in den "
                           "Treiberordner, den LOGOTreiber nennt. Schließen Sie Karvi vorher.\r\nEine vorhandene "
                           "comZendro.INI bleibt, wie sie ist.\r\n");
}

void show_page(check_page page)
{
    if (state.page == page_live && page != page_live)
        live_stop();
    state.page = page;
    for (int p = 0; p < page_count; ++p)
        for (HWND h : state.controls[p])
            ShowWindow(h, p == page ? SW_SHOW : SW_HIDE);
    if (page == page_settings)
        read_settings_page();
    if (page == page_apply)
        show_apply_page();
}

void on_command(int id)
{
    if (id >= id_live_motor && id < id_live_motor + 24) {
        const int motor = (id - id_live_motor) / 3 + 1;
        static const int direction_of[3] = {1, 0, 2};
        const int direction = direction_of[(id - id_live_motor) % 3];
        live_motor(motor, direction);
        show_motor(motor, live_connected() ? direction : 0);
        return;
    }
    switch (id) {
    case id_settings_read: read_settings_page(); break;
    case id_search_start: run_search(); break;
    case id_search_cancel: cancel_search(); break;
    case id_apply_slave: state.slave_chosen = true; break;
    case id_apply_write:
        write_apply(get_text(item(id_apply_port)), SendMessageW(item(id_apply_slave), BM_GETCHECK, 0, 0) == BST_CHECKED,
                    id_apply_report);
        break;
    case id_apply_elevate: restart_elevated(page_apply); break;
    case id_live_serial:
    case id_live_usb:
        /* the driver is chosen before connecting */
        if (!live_connected())
            CheckRadioButton(state.main, id_live_serial, id_live_usb, id);
        break;
    case id_live_connect: live_connected() ? live_stop() : live_start(); break;
    case id_live_all_off: live_off(); break;
    case id_usb_check: run_usb_check(); break;
    case id_usb_choose_host: choose_host(); break;
    case id_install_start: run_install(); break;
    case id_install_ini:
        if (!state.found_port.empty())
            write_apply(state.found_port, SendMessageW(item(id_apply_slave), BM_GETCHECK, 0, 0) == BST_CHECKED,
                        id_install_report);
        break;
    }
}

void run_page_action(check_page page)
{
    switch (page) {
    case page_search: run_search(); break;
    case page_live: live_start(); break;
    case page_usb: run_usb_check(); break;
    default: break;
    }
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wparam) == id_search_choice) {
            if (HIWORD(wparam) == CBN_SELCHANGE)
                on_search_choice();
            return 0;
        }
        on_command(LOWORD(wparam));
        return 0;
    case search_message_probing:
    case search_message_result:
    case search_message_done:
        on_search_message(message, wparam, lparam);
        return 0;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header->idFrom == id_tab && header->code == TCN_SELCHANGE)
            show_page(static_cast<check_page>(SendMessageW(state.tab, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    case WM_KEYDOWN:
        if (wparam == VK_ESCAPE)
            live_off();
        return 0;
    case WM_QUERYENDSESSION:
        live_off();
        return TRUE;
    case WM_ENDSESSION:
        if (wparam)
            live_stop();
        return 0;
    case WM_CLOSE:
        live_stop();
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        search_cancel();   /* its worker closes the port it is at and ends */
        live_stop();
        state = window_state();
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}

HWND create_check_window(HINSTANCE instance, check_page start_page, bool run_action)
{
    WNDCLASSEXW c = {};
    c.cbSize = sizeof c;
    c.lpfnWndProc = window_procedure;
    c.hInstance = instance;
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszClassName = window_class;
    c.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    RegisterClassExW(&c);

    RECT r = {0, 0, width, height};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRect(&r, style, FALSE);
    state.main = CreateWindowExW(0, window_class, wide("Interface-Prüfung").c_str(), style, CW_USEDEFAULT,
                                 CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (!state.main)
        return nullptr;
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    state.font = CreateFontIndirectW(&metrics.lfMessageFont);

    /* a strip of tabs only: the pages lie on the window's own background,
       as dialog controls expect */
    state.tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 4, 4, width - 8,
                                26, state.main, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_tab)), instance,
                                nullptr);
    SendMessageW(state.tab, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), TRUE);
    for (int p = 0; p < page_count; ++p) {
        std::wstring title = wide(page_titles[p]);
        TCITEMW t = {};
        t.mask = TCIF_TEXT;
        t.pszText = &title[0];
        SendMessageW(state.tab, TCM_INSERTITEMW, p, reinterpret_cast<LPARAM>(&t));
    }
    make_pages();
    /* the pages' controls lie above the tab control, in the order they
       were made: a group of radio buttons runs in that order from one
       WS_GROUP control to the next, so each motor's three stay a group of
       their own (put on top one by one, the order would be reversed) */
    for (int p = page_count - 1; p >= 0; --p)
        for (auto h = state.controls[p].rbegin(); h != state.controls[p].rend(); ++h)
            SetWindowPos(*h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    state.page = start_page;
    SendMessageW(state.tab, TCM_SETCURSEL, start_page, 0);
    show_page(start_page);
    ShowWindow(state.main, SW_SHOWNORMAL);
    UpdateWindow(state.main);
    if (run_action)
        run_page_action(start_page);
    return state.main;
}

void carry_over(const start_options& options)
{
    if (!state.main || !options.restarted)
        return;
    if (!options.found.empty()) {
        state.search_report = "Vor dem Neustart mit Administratorrechten gefunden:\r\n\r\n" +
                              search_summary(options.found, false);
        set(id_search_report, state.search_report);
        offer_found_ports(options.found);
        for (size_t i = 0; i < options.found.size(); ++i)
            if (options.found[i] == options.port) {
                SendMessageW(item(id_search_choice), CB_SETCURSEL, i, 0);
                choose_found_port(options.port);
            }
    }
    if (options.has_port)
        set(id_apply_port, options.port);
    if (options.slave != 0) {
        state.slave_chosen = true;
        SendMessageW(item(id_apply_slave), BM_SETCHECK, options.slave == 2 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

bool check_run_once(DWORD wait_ms)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            return false;
        /* Escape switches everything off whichever control has the focus */
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && state.main) {
            live_off();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (live_connected()) {
        live_tick();
        return true;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, wait_ms, QS_ALLINPUT);
    return true;
}

check_page current_page() { return state.page; }

void select_page(check_page page)
{
    SendMessageW(state.tab, TCM_SETCURSEL, page, 0);
    NMHDR header = {state.tab, static_cast<UINT_PTR>(id_tab), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(state.main, WM_NOTIFY, id_tab, reinterpret_cast<LPARAM>(&header));
}

std::string control_text(int id) { return get_text(item(id)); }

check_page page_from_command_line(const char* command_line, bool* run_action)
{
    *run_action = false;
    const std::string line = command_line ? command_line : "";
    const auto at = line.find("/seite:");
    if (at == std::string::npos)
        return page_settings;
    const std::string rest = line.substr(at + 7);
    for (int p = 0; p < page_count; ++p)
        if (rest.compare(0, strlen(page_names[p]), page_names[p]) == 0) {
            *run_action = true;
            return static_cast<check_page>(p);
        }
    return page_settings;
}
