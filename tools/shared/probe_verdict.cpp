/*
 * The wording of a port search. Windows gives two reasons a teacher meets:
 * a port that is not there, and one that may not be opened, which is the
 * same error for a port another program holds and for one this user may
 * not use. What a box's replies show is said as seen: it answered one or
 * both frames; whether an extension box hangs at it only the Live page
 * shows, when one of its switches is pressed.
 */
#include "probe_verdict.h"

#include "port_set_up.h"

namespace {
// Turns the numbers of a probe_result into a German line for its port, and a list of results into
// the ports that answered and a closing summary. both_replies_whole, probe_text and
// answering_ports all build on box_answers, so a port's own line and the list of answering ports
// agree on what counts as an answer. The functions keep no state: what they say depends on their
// arguments alone.
const unsigned long error_file_not_found = 2, error_access_denied = 5, error_path_not_found = 3;

// Commas between the names and "und" before the last: "COM3, COM4 und COM7". The first name is
// tested before the last, so a single name gets no "und"; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& names)
{
    std::string t;
    for (size_t i = 0; i < names.size(); ++i)
        t += (i == 0 ? "" : i + 1 == names.size() ? " und " : ", ") + names[i];
    return t;
}
}

bool box_answers(const probe_result& r)
{
    // One byte to either frame is enough: 0 bytes to the first and 1 to the second is an answer,
    // though not a whole one.
    return r.open_error == 0 && !r.set_up_failed && !r.cancelled && (r.master_bytes > 0 || r.both_bytes > 0);
}

bool both_replies_whole(const probe_result& r)
{
    // The counts must match exactly. With 1 and 1 the box answers but is not whole, and probe_text
    // then prints both counts.
    return box_answers(r) && r.master_bytes == 1 && r.both_bytes == 2;
}

std::string open_error_text(unsigned long error)
{
    switch (error) {
    case error_file_not_found:
    case error_path_not_found:
        return "Diesen Anschluss gibt es nicht (Windows: Datei nicht gefunden). Ist der "
               "USB-Seriell-Adapter eingesteckt?";
    case error_access_denied:
        return "Zugriff verweigert. Das heißt eins von zweien: ein anderes Programm hält den Anschluss "
               "offen (etwa Karvi selbst oder ein Terminalprogramm; schließen Sie es), oder dieser "
               "Windows-Benutzer darf den Anschluss nicht öffnen.";
    default:
        return "Windows meldet Fehler " + std::to_string(error) + ".";
    }
}

// The order of the tests matters. A cancelled probe has sent nothing and a refused set-up never
// got that far, so their byte counts are 0; tested after box_answers, they would be reported as a
// port where no box answers.
std::string probe_text(const probe_result& r)
{
    const std::string head = r.port + ": ";
    if (r.cancelled)
        return head + "Abgebrochen, bevor Windows den Anschluss geöffnet hatte; er ist wieder geschlossen.";
    if (r.open_error != 0)
        return head + open_error_text(r.open_error);
    if (r.set_up_failed)
        return head + set_up_failure_text(judge_set_up_failure(r.set_up_error, r.under_wine));
    if (!box_answers(r))
        return head + "Kein Interface antwortet (ausgeschaltet, Kabel an einem anderen Anschluss "
                      "oder ein anderes Gerät).";
    if (both_replies_whole(r))
        return head + "Interface antwortet, auf die Abfrage ohne und auf die mit Erweiterungs-Interface.";
    return head + "Interface antwortet, aber nicht vollständig auf beide Abfragen (ohne Erweiterungs-Interface: " +
           std::to_string(r.master_bytes) + " von 1 Byte, mit: " + std::to_string(r.both_bytes) + " von 2 Bytes).";
}

std::string port_list_text(const std::vector<listed_port>& ports)
{
    std::string t = "COM-Anschlüsse, die Windows kennt (HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM und "
                    "die Gerätenamen von Windows):\r\n";
    if (ports.empty())
        return t + "  keine. Ist der USB-Seriell-Adapter eingesteckt und im Gerätemanager ohne Fehler?\r\n";
    // Set by the first port that SERIALCOMM does not list, so the footnote appears once, and just
    // when the line above it has a star, as in "  COM3  COM7*".
    bool name_only = false;
    for (const auto& p : ports) {
        t += "  " + p.name + (p.in_serialcomm ? "" : "*");
        name_only = name_only || !p.in_serialcomm;
    }
    t += "\r\n";
    if (name_only)
        t += "  * nur als Gerätename, nicht in SERIALCOMM (manche virtuellen COM-Treiber, oder ein von Hand "
             "verbundener Anschluss)\r\n";
    return t;
}

std::string progress_text(const std::string& port, size_t number, size_t total)
{
    // number is printed as given, so it has to count from 1; a zero-based index would start with
    // "0 von 4".
    return "Prüfe " + port + " (" + std::to_string(number) + " von " + std::to_string(total) + ") …";
}

std::string finished_text(size_t probed, size_t total, bool cancelled)
{
    // probed matters for a cancelled search alone; a finished one reports total, with the singular
    // for 1.
    if (cancelled)
        return "Abgebrochen nach " + std::to_string(probed) + " von " + std::to_string(total) + " Anschlüssen.";
    return "Fertig: " + std::to_string(total) + (total == 1 ? " Anschluss" : " Anschlüsse") + " geprüft.";
}

std::vector<std::string> answering_ports(const std::vector<probe_result>& results)
{
    std::vector<std::string> ports;
    for (const auto& r : results)
        if (box_answers(r))
            ports.push_back(r.port);
    return ports;
}

std::string search_summary(const std::vector<std::string>& answering, bool cancelled)
{
    const std::string so_far = cancelled ? " (bis zum Abbruch)" : "";
    std::string t;
    // Both empty cases return here, so answering[0] below exists, and the long note on the
    // extension box follows only when a port answered.
    if (answering.empty())
        return cancelled ? "Bis zum Abbruch hat an keinem Anschluss ein Interface geantwortet.\r\n"
                         : "An keinem Anschluss antwortet ein Interface. Ist es eingeschaltet und das Kabel fest?\r\n";
    if (answering.size() == 1)
        t = "Das Interface hängt an " + answering[0] + so_far +
            ". Auf der Seite „Übernehmen“ tragen Sie das in comZendro.INI ein.\r\n";
    else
        t = "An mehreren Anschlüssen antwortet ein Interface" + so_far + ": " + joined(answering) +
            ". Wählen Sie oben bei „Interface an:“, mit welchem Karvi arbeiten soll; die Seite "
            "„Übernehmen“ trägt diesen Anschluss ein.\r\n";
    t += "\r\nOb ein Erweiterungs-Interface angeschlossen ist, zeigt die Suche nicht: auch ein Interface ohne "
         "Erweiterung antwortet auf die Abfrage mit Erweiterungs-Interface. „Übernehmen“ lässt deshalb Slave, "
         "wie es in comZendro.INI steht, solange Sie das Häkchen nicht ändern. Nachsehen können Sie es so: "
         "Häkchen „mit Erweiterungs-Interface (Slave=2)“ setzen und schreiben, dann auf der Seite „Live“ "
         "verbinden und einen Taster am Erweiterungs-Interface drücken. Ändert sich dabei einer der "
         "Eingänge 9–16, ist es da; sonst nehmen Sie das Häkchen wieder weg.\r\n";
    return t;
}
