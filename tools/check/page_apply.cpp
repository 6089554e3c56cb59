/*
 * The Übernehmen page: the port and the slave setting written into the
 * comZendro.INI the driver reads, then read back as the driver reads it.
 * A write Windows refuses for want of rights offers the restart with
 * administrator rights, which carries the port field, the tick
 * „mit Erweiterungs-Interface“ and the folder of the file over; the
 * restarted program writes into that folder (write_folder.h), and one
 * started elevated by hand only into the folder the teacher gives.
 * A port that no list of this PC knows is written only when the teacher
 * says so: the adapter may be out now.
 */
#include <string>
#include <vector>

#include "driver_ini.h"
#include "driver_setup.h"
#include "elevated_restart.h"
#include "ini_file.h"
#include "integer_syntax.h"
#include "page_frame.h"
#include "pages.h"
#include "port_check.h"
#include "port_presence.h"
#include "settings_explain.h"
#include "text_1252.h"
#include "write_folder.h"

namespace {

// Three places touch this flag: make clears it, a click on the box sets it in command, and
// carry_settings sets it for a carried tick. Filling the box with BM_SETCHECK sends no click
// notification, so show_apply_page can copy the INI's value in without setting it.
bool slave_chosen = false;   /* the teacher set the slave box: the INI's Slave no longer fills it */

/* true when port is one this PC knows, or the teacher wants it written
   all the same */
bool write_unknown_port(const std::string& port)
{
    // The names are compared exactly, letter case included; the port field is ES_UPPERCASE, so
    // typed letters arrive as capitals.
    const std::vector<std::string> known = ports_this_pc_knows();
    for (const std::string& k : known)
        if (k == port)
            return true;
    // Joins the names for the question: COM1 and COM3 become "COM1, COM3". An empty list stays
    // empty and is worded as "keinen COM-Anschluss" below.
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
    // MB_DEFBUTTON2 puts the focus on No, so a hasty Enter writes nothing. Any result but IDYES
    // counts as a refusal, also the 0 of a message box that could not be shown.
    return MessageBoxW(main_window(), wide(text).c_str(), wide("Interface-Prüfung").c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

/* what the driver reads from file */
struct read_settings {
    // name and slave hold the texts as read from the file; port and slave_mode are what
    // driver_port and slave_mode_of make of them.
    std::string name, slave, port;
    int slave_mode = 1;
};

// Reads with the setting's own section, key and default, so an entry missing from the file shows
// up as its default and not as an error.
read_settings read_from(const std::string& file)
{
    // One buffer serves both reads, so the name must be copied into r before the second read
    // overwrites it.
    read_settings r;
    char value[setting_buffer_size];
    read_profile(port_setting.section, port_setting.key, port_setting.default_value, value, file.c_str());
    r.name = value;
    read_profile(slave_setting.section, slave_setting.key, slave_setting.default_value, value, file.c_str());
    r.slave = value;
    r.port = driver_port(r.name);
    r.slave_mode = slave_mode_of(r.slave.c_str());
    return r;
}

// Only slave mode 2 is worded as "mit"; every other mode reads as without the extension box.
std::string reads_text(const read_settings& r)
{
    return "Dort liest der Treiber jetzt: Name „" + r.name + "“, Slave „" + r.slave + "“, also " + r.port +
           (r.slave_mode == 2 ? " mit" : " ohne") + " Erweiterungs-Interface.\r\n";
}

// Used twice: as the report when the page is shown with a folder still to choose, and as the
// refusal in write_apply when the folder field is empty.
const char elevated_by_hand_text[] =
    "Dieses Programm läuft mit Administratorrechten und sieht deshalb die Einstellungen (LOGOTreiber) des "
    "Administrator-Kontos, nicht Ihre. Geschrieben wird erst, wenn Sie den Ordner Ihrer comZendro.INI unter "
    "„Ordner“ eintragen: den Ordner, den LOGOTreiber bei Ihnen nennt, etwa C:\\Program Files (x86)\\Karvi\\Treiber. "
    "Einfacher geht es so: das Programm ohne Administratorrechte starten und auf dieser Seite „Mit "
    "Administratorrechten neu starten“ wählen, dann bringt es Ihren Ordner mit.\r\n";

// While the folder is still to be chosen the text is left untouched, so what the teacher typed
// survives a change of tabs. In the other cases the field is locked and shows the folder that will
// be written into.
void show_folder(const write_place& place)
{
    HWND field = control(id_apply_folder);
    SendMessageW(field, EM_SETREADONLY, place.kind != place_to_choose, 0);
    if (place.kind != place_to_choose)
        SetWindowTextW(field, place.folder.c_str());
}

void show_apply_page()
{
    // Read anew each time the page is shown, so a change made in LOGOTreiber meanwhile appears
    // here.
    const driver_setup setup = read_driver_setup();
    const write_place place = current_write_place(setup);
    show_folder(place);
    std::string t;
    // The settings come from the handed file itself and not from setup: an elevated program may
    // run under the administrator's account, whose LOGOTreiber settings are not the teacher's.
    if (place.kind == place_handed) {
        const read_settings r = read_from(place.ini_file);
        t = "Geschrieben wird in: " + place.ini_file + "\r\nDas ist die Datei des angemeldeten Windows-Benutzers: "
            "das Programm ohne Administratorrechte hat ihren Ordner beim Neustart mitgegeben.\r\n" + reads_text(r);
        // A port chosen from a search outranks the one in the INI; port_found has already put it
        // into the field.
        if (found_port().empty())
            set_text(id_apply_port, r.port);
        if (!slave_chosen)
            SendMessageW(control(id_apply_slave), BM_SETCHECK, r.slave_mode == 2 ? BST_CHECKED : BST_UNCHECKED, 0);
        set_text(id_apply_report, t);
        return;
    }
    // Port and tick stay as they are here, since there is no file yet to read them from. A refusal
    // is present only when the folder given at the restart was turned down.
    if (place.kind == place_to_choose) {
        if (!place.refusal.empty())
            t = "Der beim Neustart mitgegebene Ordner wird nicht genommen: " + place.refusal + "\r\n\r\n";
        set_text(id_apply_report, t + elevated_by_hand_text);
        return;
    }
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
    // After a failed lookup the box keeps its state, because setup.facts then describes no usable
    // setting.
    if (!slave_chosen && setup.outcome == lookup_ok)
        SendMessageW(control(id_apply_slave), BM_SETCHECK, setup.facts.slave_mode == 2 ? BST_CHECKED : BST_UNCHECKED,
                     0);
    t += rights_notes(setup);
    set_text(id_apply_report, t);
}

// Runs for each new window. Text and tick start empty and are filled later by show_apply_page,
// port_found or carry_settings.
void make()
{
    slave_chosen = false;
    add_control(page_apply, L"STATIC", "Anschluss:", SS_LEFT, 12, page_top + 5, 80, 20, -1);
    add_control(page_apply, L"EDIT", "", WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL, 96, page_top + 2, 90, 24,
                id_apply_port, WS_EX_CLIENTEDGE);
    add_control(page_apply, L"BUTTON", "mit Erweiterungs-Interface (Slave=2)", WS_TABSTOP | BS_AUTOCHECKBOX, 204,
                page_top + 2, 300, 24, id_apply_slave);
    /* the folder written into, shown above the write: typed only into an
       elevated program that was given none */
    add_control(page_apply, L"STATIC", "Ordner:", SS_LEFT, 12, page_top + 37, 80, 20, -1);
    // Created read-only; show_folder lifts that only for place_to_choose.
    add_control(page_apply, L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, 96, page_top + 34,
                full_width - 84, 24, id_apply_folder, WS_EX_CLIENTEDGE);
    add_button(page_apply, "In comZendro.INI schreiben", 12, page_top + 66, 220, id_apply_write);
    add_button(page_apply, "Mit Administratorrechten neu starten", 244, page_top + 66, 280, id_apply_elevate);
    // Stays disabled until write_apply meets a write that was refused for want of rights.
    EnableWindow(control(id_apply_elevate), FALSE);
    add_report(page_apply, page_top + 100, id_apply_report);
}

bool command(int id, int)
{
    switch (id) {
    // BS_AUTOCHECKBOX has already toggled the box by now, so only the fact that the teacher
    // decided is recorded.
    case id_apply_slave: slave_chosen = true; return true;
    case id_apply_write:
        write_apply(get_text(control(id_apply_port)), apply_extension_chosen(), id_apply_report);
        return true;
    case id_apply_elevate:
        // The slave setting goes over as 2 or 1 and not as 0, because carry_settings takes 0 to
        // mean that none was carried. The driver setup is read again here so that the folder is
        // the current one.
        restart_elevated(main_window(), page_name(page_apply), get_text(control(id_apply_port)),
                         apply_extension_chosen() ? 2 : 1, found_ports(), folder_to_hand_over(read_driver_setup()));
        return true;
    }
    return false;
}

void port_found(const std::string& port) { set_text(id_apply_port, port); }

// Runs after the window exists, since it fills controls.
void carry_settings(const start_options& options)
{
    if (options.has_port)
        set_text(id_apply_port, options.port);
    if (options.slave != 0) {
        // Without this, the next time the page is shown the INI's Slave would replace the carried
        // tick.
        slave_chosen = true;
        SendMessageW(control(id_apply_slave), BM_SETCHECK, options.slave == 2 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

}

// Also used by the Installieren page. Returns an empty text when neither notice applies, so
// callers append it without a check.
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

// The Installieren page asks this too, so the INI it creates follows the tick on this page.
bool apply_extension_chosen() { return SendMessageW(control(id_apply_slave), BM_GETCHECK, 0, 0) == BST_CHECKED; }

namespace {

/* the field's text as typed, every letter kept */
std::wstring folder_field()
{
    // The length excludes the closing null, but GetWindowTextW counts it in the buffer size. For
    // the 8 letters of "D:\Karvi" the buffer holds 9, and the resize afterwards drops the null
    // again.
    HWND field = control(id_apply_folder);
    const int length = GetWindowTextLengthW(field);
    std::wstring w(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(field, &w[0], length + 1);
    w.resize(static_cast<size_t>(length));
    return w;
}

}

// Checks run from the folder through the driver's lookup to the port, and the first failure
// decides the report. The question about an unknown port stands last because it opens a message
// box: the teacher is asked only when nothing else prevents the write. The Installieren page calls
// this with its own report_id.
void write_apply(const std::string& port_text, bool extension, int report_id)
{
    const driver_setup setup = read_driver_setup();
    write_place place = current_write_place(setup);
    std::string port = port_text;
    const port_to_write verdict = judge_port_to_write(port);
    std::string t;
    std::string folder_refused;
    // Only here does the path depend on the typed folder; check_folder gets the address of
    // place.ini_file, which the write below uses.
    if (place.kind == place_to_choose) {
        const std::wstring typed = folder_field();
        const folder_verdict v = check_folder(typed, &place.ini_file);
        // Emptiness is tested before the verdict, so an untouched field brings the instructions,
        // or the reason the handed folder was refused, instead of a complaint about an empty path.
        if (typed.empty())
            folder_refused = place.refusal.empty() ? std::string(elevated_by_hand_text)
                                                   : place.refusal + "\r\nTragen Sie den Ordner unter „Ordner“ ein.\r\n";
        else if (v != folder_ok)
            folder_refused = folder_refusal(v, typed) + "\r\n";
    }
    if (!folder_refused.empty()) {
        t = "Nicht geschrieben: " + folder_refused;
    } else if (place.kind == place_own_settings && setup.outcome != lookup_ok) {
        // This check and the next apply only to place_own_settings, where the path comes from the
        // driver's lookup. A handed or typed folder does not depend on it.
        t = "Nicht geschrieben: der Treiber meldet „" + setup.failure_message + "“. Berichtigen Sie zuerst "
            "LOGOTreiber.\r\n";
    } else if (place.kind == place_own_settings && !unusable_directory_reason(setup.facts).empty()) {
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
        const ini_write_result r = write_ini_settings(place.ini_file, port, extension ? "2" : "1");
        t = ini_write_text(place.ini_file, r);
        // Set after each attempted write, so a later success disables the button again. An
        // elevated program does not offer it, as a restart would gain no further rights.
        EnableWindow(control(id_apply_elevate), r.needs_admin && !setup.elevated);
        if (r.written) {
            // Read back from the file instead of repeating the values passed in, so the report
            // shows what the driver will find there.
            const read_settings after = read_from(place.ini_file);
            t += "Der Treiber öffnet jetzt " + after.port +
                 (after.slave_mode == 2 ? ", mit Erweiterungs-Interface.\r\n" : ", ohne Erweiterungs-Interface.\r\n");
        }
        // The notices are built from setup, which describes the written file only when the place
        // is the user's own settings.
        if (place.kind == place_own_settings)
            t += rights_notes(setup);
    }
    set_text(report_id, t);
}

// The two nulls are message and action: the page has no worker and nothing to run once.
const page_calls apply_page_calls = {make, show_apply_page, command, nullptr, nullptr, port_found, carry_settings};
