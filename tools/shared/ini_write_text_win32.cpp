/*
 * The user's sentences about a write of comZendro.INI (ini_file.h): what
 * was written and kept, or what stood in the way and what to do about it,
 * with Windows' own words for the error of the call that failed.
 */
#include "ini_file.h"

#include "text_1252.h"

std::string ini_write_text(const std::string& path, const ini_write_result& r)
{
    const auto slash = path.find_last_of('\\');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    // Starts with its own blank and is empty when r.error is 0, so it can be put behind any
    // sentence below without a check.
    const std::string windows_says = r.error ? " Windows meldet: " + windows_error_text(r.error) : std::string();
    // Success is settled first; r.problem is not looked at once the file is written.
    if (r.written) {
        std::string t = "Geschrieben: " + path + "\r\n";
        // Three cases: a backup made by this write, one named in r.backup but not made now, which
        // is therefore an older one, and no backup at all, which adds no sentence.
        if (r.backup_made)
            t += "Die alte Datei liegt daneben als " + r.backup + ".\r\n";
        else if (!r.backup.empty())
            t += "Die Sicherung " + r.backup + " ist von früher und bleibt, wie sie ist: sie hält die Datei, wie "
                 "sie vor dem ersten Schreiben war.\r\n";
        if (!r.note.empty())
            t += r.note + "\r\n";
        return t;
    }
    // Each case listed here returns a complete text of its own. Every other value of r.problem
    // leaves through default to the general answers below, so a new problem without a case still
    // gets a message.
    switch (r.problem) {
    case ini_target_is_folder:
        return "Nicht geschrieben: " + path + " ist ein Ordner, keine Datei. Benennen Sie den Ordner um (oder "
               "löschen Sie ihn, wenn er leer ist); dann kann comZendro.INI dort entstehen.\r\n";
    case ini_read_only:
        return "Nicht geschrieben: " + path + " ist schreibgeschützt. Heben Sie den Schreibschutz auf: im Explorer "
               "mit der rechten Maustaste auf die Datei klicken, „Eigenschaften“ wählen, den Haken bei "
               "„Schreibgeschützt“ entfernen und mit „OK“ bestätigen. Danach schreiben Sie noch einmal. Es wurde "
               "nichts geändert.\r\n";
    case ini_folder_missing:
        return "Nicht geschrieben: den Ordner " + folder + " gibt es nicht. Die Seite „Installieren“ legt ihn an "
               "und kopiert die Treiber hinein; danach schreiben Sie noch einmal.\r\n";
    // The reason comes ready-made in r.detail and is put in as it is, on a line of its own.
    case ini_not_decodable:
        return "Nicht geschrieben: " + path + "\r\n" + r.detail + "\r\nDie Datei bleibt, wie sie ist.\r\n";
    case ini_not_read_back: {
        // Sets what was read back beside what was meant. A slave mode of 2 is worded as "mit",
        // every other value as "ohne"; an empty read_port becomes "keinen Anschluss".
        std::string t = "Nicht übernommen: " + path + "\r\nNach dem Schreiben liest der Treiber aus der Datei " +
                        (r.read_port.empty() ? std::string("keinen Anschluss") : r.read_port) +
                        (r.read_slave_mode == 2 ? " mit" : " ohne") + " Erweiterungs-Interface, gemeint war " +
                        r.meant_port + (r.meant_slave_mode == 2 ? " mit" : " ohne") + " Erweiterungs-Interface. ";
        // The undoing depends on r.existed: an old file is put back, a new one is deleted.
        // Windows' error is added only where that undoing failed, and the backup is named only if
        // there is one.
        if (r.restored)
            t += r.existed ? "Die alte Datei ist deshalb wieder an ihrem Platz.\r\n"
                           : "Die neue Datei ist deshalb wieder gelöscht.\r\n";
        else if (r.existed)
            t += "Die alte Datei ließ sich nicht zurücklegen." + windows_says +
                 (r.backup.empty() ? std::string() : " Sie liegt als " + r.backup + " daneben.") + "\r\n";
        else
            t += "Die neue Datei ließ sich nicht wieder löschen." + windows_says + "\r\n";
        return t + "Prüfen Sie die Datei im Editor (Seite „Einstellungen“ zeigt, was der Treiber liest).\r\n";
    }
    default: break;
    }
    // Asked after the switch, so that a known cause such as a write-protected file gets its own
    // advice instead of the one about administrator rights. This answer leaves out r.step and
    // Windows' error.
    if (r.needs_admin)
        return "Nicht geschrieben: " + path + "\r\nDafür braucht es Administratorrechte (der Ordner liegt "
               "wohl unter „Programme“ oder „Program Files (x86)“). Starten Sie das Programm mit "
               "Administratorrechten neu.\r\n";
    // The last resort names the step that failed, with Windows' error if there is one; r.existed
    // chooses between an unchanged old file and no file at all.
    return "Nicht geschrieben: " + path + "\r\n" + r.step + windows_says +
           (r.existed ? "\r\nDie alte Datei ist unverändert.\r\n" : "\r\nEs ist keine Datei entstanden.\r\n");
}
