/*
 * The wording of a port search. Windows gives two reasons a teacher meets:
 * a port that is not there, and one that may not be opened, which is the
 * same error for a port another program holds and for one this user may
 * not use.
 */
#include "probe_verdict.h"

namespace {
const unsigned long error_file_not_found = 2, error_access_denied = 5, error_path_not_found = 3;
}

bool box_answers(const probe_result& r)
{
    return r.open_error == 0 && !r.set_up_failed && (r.master_bytes > 0 || r.both_bytes > 0);
}

bool extension_answers(const probe_result& r)
{
    return box_answers(r) && r.both_bytes == 2;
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

std::string probe_text(const probe_result& r)
{
    const std::string head = r.port + ": ";
    if (r.open_error != 0)
        return head + open_error_text(r.open_error);
    if (r.set_up_failed)
        return head + "Lässt sich öffnen, aber nicht auf 9600 Baud einstellen: kein serieller Anschluss "
                      "für das Interface.";
    if (!box_answers(r))
        return head + "Kein Interface antwortet (ausgeschaltet, Kabel an einem anderen Anschluss "
                      "oder ein anderes Gerät).";
    if (extension_answers(r))
        return head + "Interface antwortet. Erweiterungs-Interface antwortet.";
    return head + "Interface antwortet. Kein Erweiterungs-Interface (Slave=1).";
}
