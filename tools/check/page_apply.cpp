/*
 * The Übernehmen page: the port and the slave setting written into the
 * comZendro.INI the driver reads, then read back as the driver reads it.
 * A write Windows refuses for want of rights offers the restart with
 * administrator rights, which carries the port field and the tick
 * „mit Erweiterungs-Interface“ over. A port that no list of this PC knows
 * is written only when the teacher says so: the adapter may be out now.
 */
#include <string>
#include <vector>

#include "driver_setup.h"
#include "elevated_restart.h"
#include "ini_file.h"
#include "page_frame.h"
#include "pages.h"
#include "port_check.h"
#include "port_presence.h"
#include "settings_explain.h"
#include "text_1252.h"

namespace {

bool slave_chosen = false;   /* the teacher set the slave box: the INI's Slave no longer fills it */

/* true when port is one this PC knows, or the teacher wants it written
   all the same */
bool write_unknown_port(const std::string& port)
{
    const std::vector<std::string> known = ports_this_pc_knows();
    for (const std::string& k : known)
        if (k == port)
            return true;
    std::string names;
    for (const std::string& k : known)
        names += (names.empty() ? "" : ", ") + k;
    const std::string text =
        port + " kennt dieser PC nicht: Windows führt keinen Anschluss dieses Namens (" +
        (names.empty() ? std::string("keinen COM-Anschluss") : "bekannt: " + names) +
        ").\r\n\r\nHängt das Interface an einem USB-Seriell-Adapter, der gerade nicht steckt, können Sie " + port +
        " trotzdem eintragen: der Treiber findet das Interface, sobald der Adapter wieder steckt. Sonst prüfen Sie "
        "die Nummer im Gerätemanager oder auf der Seite „Suchen“.\r\n\r\n" + port +
        " trotzdem in comZendro.INI schreiben?";
    return MessageBoxW(main_window(), wide(text).c_str(), wide("Interface-Prüfung").c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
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
    if (found_port().empty() && setup.outcome == lookup_ok)
        set_text(id_apply_port, setup.facts.port);
    if (!slave_chosen && setup.outcome == lookup_ok)
        SendMessageW(control(id_apply_slave), BM_SETCHECK, setup.facts.slave_mode == 2 ? BST_CHECKED : BST_UNCHECKED,
                     0);
    t += rights_notes(setup);
    set_text(id_apply_report, t);
}

void make()
{
    slave_chosen = false;
    add_control(page_apply, L"STATIC", "Anschluss:", SS_LEFT, 12, page_top + 5, 80, 20, -1);
    add_control(page_apply, L"EDIT", "", WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL, 96, page_top + 2, 90, 24,
                id_apply_port, WS_EX_CLIENTEDGE);
    add_control(page_apply, L"BUTTON", "mit Erweiterungs-Interface (Slave=2)", WS_TABSTOP | BS_AUTOCHECKBOX, 204,
                page_top + 2, 300, 24, id_apply_slave);
    add_button(page_apply, "In comZendro.INI schreiben", 12, page_top + 34, 220, id_apply_write);
    add_button(page_apply, "Mit Administratorrechten neu starten", 244, page_top + 34, 280, id_apply_elevate);
    EnableWindow(control(id_apply_elevate), FALSE);
    add_report(page_apply, page_top + 68, id_apply_report);
}

bool command(int id, int)
{
    switch (id) {
    case id_apply_slave: slave_chosen = true; return true;
    case id_apply_write:
        write_apply(get_text(control(id_apply_port)), apply_extension_chosen(), id_apply_report);
        return true;
    case id_apply_elevate:
        restart_elevated(main_window(), page_name(page_apply), get_text(control(id_apply_port)),
                         apply_extension_chosen() ? 2 : 1, found_ports());
        return true;
    }
    return false;
}

void port_found(const std::string& port) { set_text(id_apply_port, port); }

void carry_settings(const start_options& options)
{
    if (options.has_port)
        set_text(id_apply_port, options.port);
    if (options.slave != 0) {
        slave_chosen = true;
        SendMessageW(control(id_apply_slave), BM_SETCHECK, options.slave == 2 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

}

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

bool apply_extension_chosen() { return SendMessageW(control(id_apply_slave), BM_GETCHECK, 0, 0) == BST_CHECKED; }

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
    } else if (!write_unknown_port(port)) {
        t = "Nicht geschrieben: " + port + " kennt dieser PC nicht. Stecken Sie den Adapter ein und suchen Sie das "
            "Interface auf der Seite „Suchen“, oder schreiben Sie " + port + " trotzdem.\r\n";
    } else {
        const ini_write_result r = write_ini_settings(setup.ini_file, port, extension ? "2" : "1");
        t = ini_write_text(setup.ini_file, r);
        EnableWindow(control(id_apply_elevate), r.needs_admin);
        if (r.written) {
            const driver_setup after = read_driver_setup();
            t += "Der Treiber öffnet jetzt " + after.facts.port +
                 (after.facts.slave_mode == 2 ? ", mit Erweiterungs-Interface.\r\n" : ", ohne Erweiterungs-Interface.\r\n");
        }
        t += rights_notes(setup);
    }
    set_text(report_id, t);
}

const page_calls apply_page_calls = {make, show_apply_page, command, nullptr, nullptr, port_found, carry_settings};
