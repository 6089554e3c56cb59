/*
 * The Linux part's words. A teacher there meets three things the
 * Windows texts do not say: a COM name of Wine's leads to a Linux name,
 * which changes when the adapter comes back as another ttyUSB; a Ports
 * value counts only once every Wine program has ended; and Linux itself
 * may refuse the device to the user.
 */
#include "linux_device_text.h"

#include <algorithm>

namespace {

// Compares exactly, case included. The rows hold their COM names in upper case (add_com), so the
// search's lists must do the same to be found here.
bool has(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

/* one COM name of a device and what the search knows of it */
std::string com_line(const std::string& com, bool from_ports, const com_search_state& search)
{
    std::string t = "      COM-Name " + com + ": ";
    // The order of the tests matters: an answering name is also among the probed ones, so testing
    // probed first would report it as a failure.
    if (has(search.answering, com))
        return t + "hier antwortet das Interface.\r\n";
    if (has(search.probed, com))
        return t + "die Suche hat hier kein Interface gefunden.\r\n";
    // Comes after the two lists, so names already probed show their result even while searched is
    // still false.
    if (!search.searched)
        return t + "noch nicht gesucht.\r\n";
    // From here on a search has ended without opening this name. A Ports value then waits for
    // Wine's restart, while a plain link has to be typed in by hand.
    if (from_ports)
        return t + "steht in Wines Registry, gilt aber erst, wenn Wine neu startet (Karvi, dieses Programm "
                   "und jedes andere Wine-Programm schließen, dann dieses Programm wieder öffnen).\r\n";
    return t + "nur eine Verknüpfung im Ordner dosdevices: Karvi öffnet sie sofort, die Suche kennt sie "
               "aber nicht. Tragen Sie " + com + " auf der Seite „Übernehmen“ von Hand ein.\r\n";
}

}

std::string linux_device_list_text(const std::vector<device_row>& rows, const std::vector<com_binding>& gone,
                                   const com_search_state& search, const std::string& devices_folder)
{
    std::string t = "Serielle Geräte unter Linux (in " + devices_folder +
                    ": serial/by-id, serial/by-path, ttyUSB*, ttyACM*):\r\n";
    if (rows.empty())
        t += "  keine. Ist der USB-Seriell-Adapter eingesteckt?\r\n";
    // Set by a device that can get a COM name or by a COM name whose device is gone; the long
    // explanation then appears once below the list instead of at each entry.
    bool offer = false;
    for (const device_row& r : rows) {
        // Gathered from the steadiest name to the most changeable, so names[0] is the heading and
        // the rest follow as "auch:". Each row must have at least one name, which group_devices
        // ensures; an empty row would make names[0] invalid.
        std::vector<std::string> names;
        if (!r.by_id.empty())
            names.push_back(r.by_id);
        names.insert(names.end(), r.by_path.begin(), r.by_path.end());
        names.insert(names.end(), r.tty.begin(), r.tty.end());
        t += "  " + names[0] + "\r\n";
        if (names.size() > 1) {
            t += "      auch:";
            for (size_t i = 1; i < names.size(); ++i)
                t += std::string(i == 1 ? " " : ", ") + names[i];
            t += "\r\n";
        }
        // coms and coms_from_ports run in parallel, one flag for each name; add_com keeps them the
        // same length.
        for (size_t i = 0; i < r.coms.size(); ++i)
            t += com_line(r.coms[i], r.coms_from_ports[i], search);
        if (r.coms.empty()) {
            // With no COM name on the row, a refusal here means that it has neither a by-id nor a
            // by-path name, just its tty node, so there is nothing lasting to point to.
            if (needs_com_name(r, rows)) {
                t += "      kein COM-Name: Karvi kann dieses Gerät nicht öffnen. Oben „Festen COM-Namen "
                     "geben“.\r\n";
                offer = true;
            } else {
                t += "      kein COM-Name, und kein fester Name unter " + devices_folder +
                     "/serial, auf den einer zeigen könnte.\r\n";
            }
        }
    }
    for (const com_binding& g : gone) {
        // A dosdevices link comes without a target, so the sentence falls back to "ein Gerät".
        t += "  " + g.com + " zeigt auf " +
             (g.target.empty() ? std::string("ein Gerät") : g.target) +
             ", das es nicht mehr gibt: der Adapter ist abgezogen oder kam unter einem anderen Namen "
             "zurück.\r\n";
        offer = true;
    }
    if (offer)
        t += "\r\nEin fester COM-Name zeigt auf den Namen unter " + devices_folder +
             "/serial/by-id, den der Adapter in jeder USB-Buchse behält (ttyUSB0, ttyUSB1 … wechseln). "
             "Wine liest ihn erst, wenn kein Wine-Programm mehr läuft: Karvi, dieses Programm und jedes "
             "andere Wine-Programm müssen vorher geschlossen sein.\r\n";
    // Shown only after a finished search without an answer; before that, the empty answering list
    // says nothing.
    if (search.searched && search.answering.empty())
        t += "\r\nUnter Linux liegt es oft nicht am Interface: hat der Adapter oben keinen COM-Namen, oder "
             "zeigt einer ins Leere, findet die Suche ihn nicht.\r\n";
    return t;
}

// Kept apart from the empty list, whose text asks whether the adapter is plugged in: here nothing
// is known about the devices.
std::string linux_list_unreadable_text(const std::string& devices_folder)
{
    return "Die seriellen Geräte von Linux lassen sich nicht auflisten: Wine findet den Ordner " +
           devices_folder + " nicht oder darf ihn nicht lesen.\r\n";
}

std::string offer_choice_text(unsigned number, const std::string& stable)
{
    return "COM" + std::to_string(number) + " für " + stable;
}

// The steps are in the order they must be done: Wine has to end completely before the new name
// exists for the search and for Karvi.
std::string com_name_written_text(unsigned number, const std::string& stable)
{
    const std::string com = "COM" + std::to_string(number);
    return "Eingetragen: " + com + " = " + stable +
           " (HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports). Wine sieht das erst, wenn kein Wine-Programm mehr "
           "läuft: schließen Sie Karvi, dieses Programm und jedes andere Wine-Programm. Danach dieses "
           "Programm wieder öffnen, „Suchen“, und auf der Seite „Übernehmen“ " + com +
           " eintragen. Von da an behält der Adapter " + com + ", in welcher USB-Buchse er auch steckt.\r\n";
}

// The error appears as its bare number, for example "Fehler 5".
std::string com_name_not_written_text(unsigned number, const std::string& stable, unsigned long error)
{
    return "COM" + std::to_string(number) + " = " + stable +
           " ließ sich nicht in HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports eintragen: Windows meldet Fehler " +
           std::to_string(error) + ".\r\n";
}

// Begins with a blank and has no line end, so that it can follow a sentence already written.
std::string dialout_hint_text()
{
    return " Unter Linux heißt das meist: Ihr Linux-Benutzer darf den Adapter nicht öffnen, weil er nicht in "
           "der Gruppe dialout ist. Abhilfe im Terminal: sudo adduser $USER dialout, dann ab- und wieder "
           "anmelden.";
}
