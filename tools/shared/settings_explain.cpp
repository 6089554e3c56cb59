/*
 * The pitfalls a teacher meets with LOGOTreiber and comZendro.INI, each
 * judged from what the driver's own lookup read.
 */
#include "settings_explain.h"

#include "driver_ini.h"
#include "ini_text.h"
#include "port_check.h"

namespace {

// Judges the facts the caller has gathered about the registry value, its folder, the INI file and
// the port and slave read from it, and collects German warnings. settings_warnings goes through
// them in that order, with the installed copies between folder text and INI file, and several
// warnings can come together. unusable_directory_reason gives a single reason or an empty string;
// warn_of_install_elsewhere asks it first, so that a folder whose text is already at fault is not
// compared with the installed ones as well.
const unsigned long reg_sz = 1, reg_expand_sz = 2;

// Takes two percent signs to be a variable: "%TEMP%\x" counts, "C:\100%" does not.
// unusable_directory_reason is stricter and refuses a folder with a single sign.
bool has_unexpanded_variable(const std::string& text)
{
    const auto first = text.find('%');
    return first != std::string::npos && text.find('%', first + 1) != std::string::npos;
}

std::string quoted(const std::string& text) { return "„" + text + "“"; }

/* code page 1252: ASCII and the accented letters have their capitals 32
   below, except ÷ (F7) and ÿ (FF) */
char folded(char c)
{
    // Where char is signed, accented letters are negative and would miss the ranges below. As
    // unsigned, ä is E4 and becomes C4, which is Ä.
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
        return static_cast<char>(u - 32);
    return c == '/' ? '\\' : c;
}

std::string compared(std::string folder)
{
    for (char& c : folder)
        c = folded(c);
    // Stops at three characters so that "C:\" keeps its backslash; "C:" alone would mean the
    // current folder of that drive. "C:\Tools\\" loses both of its backslashes.
    while (folder.size() > 3 && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

/* the same folder to Windows: letters of either case, \ or /, and
   backslashes at the end alike */
bool same_folder(const std::string& a, const std::string& b) { return compared(a) == compared(b); }

// Lists the folders as they were recorded, not their long forms, which serve the comparison alone.
std::string joined_folders(const std::vector<installed_copy>& copies)
{
    std::string t;
    for (size_t i = 0; i < copies.size(); ++i)
        t += (i == 0 ? "" : i + 1 == copies.size() ? " und " : ", ") + copies[i].folder;
    return t;
}

/* how to install for this user: the setup does not install over the
   MSI's install, so where the MSI installed only the page is named */
std::string how_to_install(const std::vector<installed_copy>& copies)
{
    // A single copy by the MSI decides, wherever it stands in the list.
    for (const installed_copy& copy : copies)
        if (copy.by == "MSI")
            return "Seite „Installieren“";
    return "Seite „Installieren“ oder das Setup";
}

/* the installed drivers beside the folder this user's Karvi looks in */
void warn_of_install_elsewhere(const settings_facts& f, std::vector<std::string>& out)
{
    if (f.installed.empty())
        return;
    const std::string where = joined_folders(f.installed);
    // Without a value there is no folder to compare, so this case gets advice of its own. It names
    // the first installed folder, which exists because an empty list has returned above.
    if (!f.key_present || !f.value_present) {
        out.push_back("Die Treiber sind für diesen PC in " + where + " installiert, aber für diesen Windows-Benutzer "
                      "ist kein Treiberordner eingestellt. Stellen Sie in Karvi, angemeldet als dieser Benutzer, den "
                      "Treiberordner " + f.installed[0].folder + " ein.");
        return;
    }
    // A value that could not be read, or whose text is no usable folder, gets its own warning in
    // settings_warnings; a comparison with it would say nothing.
    if (!f.value_usable || !unusable_directory_reason(f).empty())
        return;
    // The long form makes a short name such as "C:\PROGRA~1" comparable with the folder written
    // out. Where a long form is missing, the folder as written stands in for it.
    const std::string mine = f.long_directory.empty() ? f.directory : f.long_directory;
    // One match among the copies is enough to stay silent. The second comparison takes both
    // folders as written, so equal texts match even if a long form is known for just one of them.
    for (const installed_copy& copy : f.installed)
        if (same_folder(copy.long_folder.empty() ? copy.folder : copy.long_folder, mine) ||
            same_folder(copy.folder, f.directory))
            return;
    out.push_back("Die Treiber sind für diesen PC in " + where + " installiert, aber „LOGOTreiber“ dieses "
                  "Windows-Benutzers nennt " + f.directory + ". Karvi sucht die Treiber für diesen Benutzer nur "
                  "dort und findet die installierten deshalb nicht. Liegt dort ein älterer Treiber, meldet er "
                  "vielleicht „Problem beim Start von comZendro v1.3“, obwohl die Box in Ordnung ist. Abhilfe: "
                  "stellen Sie in Karvi, angemeldet als dieser Benutzer, den Treiberordner " + f.installed[0].folder +
                  " ein, oder installieren Sie die Treiber für diesen Benutzer in " + f.directory + " (" +
                  how_to_install(f.installed) + ").");
}

}

bool directory_is_relative(const std::string& d)
{
    // The slash after the colon is required: "C:Tools" depends on the current folder of drive C
    // and counts as relative. So does "\Tools", which has no drive and lacks the second slash of a
    // network path. An empty string is relative too, which is why settings_warnings tests for it
    // first.
    const bool drive = d.size() >= 3 && ((d[0] >= 'A' && d[0] <= 'Z') || (d[0] >= 'a' && d[0] <= 'z')) && d[1] == ':' &&
                       (d[2] == '\\' || d[2] == '/');
    const bool network = d.size() >= 2 && (d[0] == '\\' || d[0] == '/') && (d[1] == '\\' || d[1] == '/');
    return !drive && !network;
}

std::string unusable_directory_reason(const settings_facts& f)
{
    const std::string& d = f.directory;
    // These faults are tested whether or not the key and value are present, and ahead of the
    // relative folder, so "%TEMP%\x" gets this general reason and not the one about the missing
    // drive. The test for empty must precede front() and back(), which need a character.
    if (d.find('"') != std::string::npos || d.find('%') != std::string::npos ||
        (!d.empty() && (d.front() == ' ' || d.back() == ' ')))
        return "„LOGOTreiber“ nennt keinen brauchbaren Ordner (siehe Seite „Einstellungen“).";
    if (f.key_present && f.value_present && directory_is_relative(d))
        return "„LOGOTreiber“ nennt den Ordner " + quoted(d) + " ohne Laufwerk. Welchen Ordner der Treiber "
               "damit meint, hängt davon ab, wo Karvi gestartet wird. Tragen Sie den Ordner ganz ein, mit "
               "Laufwerk (siehe Seite „Einstellungen“).";
    return std::string();
}

std::string registry_type_name(unsigned long type)
{
    static const char* const names[] = {"REG_NONE", "REG_SZ", "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD",
                                         "REG_DWORD_BIG_ENDIAN", "REG_LINK", "REG_MULTI_SZ"};
    // The type number is the index into names, which covers 0 to 7. 11 is named separately below,
    // and the others are given by number: 8 becomes "Typ 8".
    if (type < sizeof names / sizeof names[0])
        return names[type];
    if (type == 11)
        return "REG_QWORD";
    return "Typ " + std::to_string(type);
}

std::vector<std::string> settings_warnings(const settings_facts& f)
{
    std::vector<std::string> out;

    // At most one warning comes from this chain, since each test makes sense only if the ones
    // before it passed: without a key there is no value, and without a value no type.
    if (!f.key_present) {
        out.push_back("Der Schlüssel HKEY_CURRENT_USER\\Software\\KARVI\\Allgemein fehlt für diesen "
                      "Windows-Benutzer. Der Treiber sucht comZendro.INI deshalb im Windows-Ordner. "
                      "Starten Sie Karvi einmal als dieser Benutzer und stellen Sie dort den Treiberordner ein.");
    } else if (!f.value_present) {
        out.push_back("„LOGOTreiber“ fehlt oder ist leer. Der Treiber sucht dann „\\comZendro.INI“ "
                      "im obersten Ordner des aktuellen Laufwerks.");
    } else if (f.value_type != reg_sz && f.value_type != reg_expand_sz) {
        out.push_back("„LOGOTreiber“ ist keine Zeichenfolge, sondern " + registry_type_name(f.value_type) +
                      ". Der Treiber meldet dann „Ungültiger Datentyp für 'LOGOTreiber'“ und öffnet "
                      "keinen Anschluss. Legen Sie den Wert als Zeichenfolge (REG_SZ) an.");
    } else if (!f.value_usable) {
        out.push_back("„LOGOTreiber“ ließ sich nicht lesen. Der Treiber meldet dann „Konnte Daten für "
                      "'LOGOTreiber' nicht holen“.");
    }

    // Unlike the chain above, these tests are independent, so one folder can bring several
    // warnings: " %TEMP%\x" begins with a space, holds a variable and has no drive.
    if (f.value_present && f.value_usable) {
        const std::string& d = f.directory;
        if (d.find('"') != std::string::npos)
            out.push_back("Der Wert von „LOGOTreiber“ enthält Anführungszeichen: " + quoted(d) +
                          ". Der Treiber nimmt sie als Teil des Ordnernamens und findet comZendro.INI "
                          "nicht. Tragen Sie den Ordner ohne Anführungszeichen ein.");
        if (!d.empty() && (d.back() == ' ' || d.front() == ' '))
            out.push_back("Der Wert von „LOGOTreiber“ beginnt oder endet mit einem Leerzeichen: " + quoted(d) +
                          ". Der Treiber nimmt das Leerzeichen als Teil des Ordnernamens und findet "
                          "comZendro.INI nicht. Löschen Sie das Leerzeichen.");
        if (has_unexpanded_variable(d))
            out.push_back("Der Wert von „LOGOTreiber“ enthält eine Umgebungsvariable: " + quoted(d) +
                          ". Der Treiber setzt für %…% nichts ein und sucht einen Ordner dieses Namens. "
                          "Tragen Sie den Ordner ausgeschrieben ein, etwa C:\\Programme\\Karvi\\Treiber.");
        if (f.key_present && !d.empty() && directory_is_relative(d))
            out.push_back("„LOGOTreiber“ nennt den Ordner " + quoted(d) + " ohne Laufwerk. Der Treiber sucht "
                          "ihn von dem Ordner aus, in dem Karvi läuft (bei einer Verknüpfung: ihr Feld "
                          "„Ausführen in“), dieses Programm von seinem eigenen Ordner aus. Was diese Seite zeigt, "
                          "gilt deshalb nur, wenn Karvi im selben Ordner läuft; dieses Programm schreibt dort "
                          "nichts. Tragen Sie den Ordner ganz ein, mit Laufwerk, etwa C:\\Programme\\Karvi\\Treiber.");
    }

    // Called ahead of the return below, so the advice for a missing key or value does not depend
    // on value_usable.
    warn_of_install_elsewhere(f, out);

    // What follows describes the INI file and the port the driver opens. With an unusable value it
    // never gets that far, so those warnings would mislead.
    if (!f.value_usable)
        return out;

    if (!f.folder_exists) {
        // The folder is the path up to its last backslash: "C:\Tools\a.ini" gives "C:\Tools".
        // Without a backslash the length is 0 and the name stays empty.
        const auto slash = f.ini_path.find_last_of('\\');
        out.push_back("Den Ordner " + f.ini_path.substr(0, slash == std::string::npos ? 0 : slash) +
                      " gibt es nicht. Der Treiber findet comZendro.INI deshalb nicht und nimmt COM1 ohne "
                      "Erweiterungs-Interface. Die Seite „Installieren“ legt den Ordner an und kopiert die "
                      "Treiber hinein.");
    } else if (!f.ini_exists) {
        out.push_back("Die Datei " + f.ini_path + " gibt es nicht. Der Treiber nimmt dann COM1 "
                      "ohne Erweiterungs-Interface.");
    }
    if (!f.hidden_section.empty()) {
        // A hidden section matters only if it holds the port or the slave setting; with another
        // section both flags stay false and nothing is said.
        const bool port = ini_same_name(f.hidden_section, port_setting.section),
                   slave = ini_same_name(f.hidden_section, slave_setting.section);
        if (port || slave)
            out.push_back("comZendro.INI beginnt mit der Markierung „UTF-8 mit BOM“, und gleich dahinter steht [" +
                          f.hidden_section + "]. Windows übersieht diesen Abschnitt deshalb: " +
                          (port ? std::string("der Treiber liest „Name“ nicht und öffnet COM1.")
                                : std::string("der Treiber liest „Slave“ nicht und nimmt 1, also kein "
                                              "Erweiterungs-Interface.")) +
                          " „Übernehmen“ schreibt die Datei ohne die Markierung zurück; oder speichern Sie sie im "
                          "Editor mit der Codierung „ANSI“.");
    }
    if (!f.encoding_problem.empty())
        out.push_back(f.encoding_problem);

    // Kept in a variable because it also silences the comparison of port and name further down: a
    // comment makes the two differ, and the same cause would be reported twice.
    const bool name_comment = f.name.find(';') != std::string::npos;
    if (name_comment)
        out.push_back("Hinter „Name“ steht ein Kommentar: " + quoted(f.name) + ". Der Treiber liest ihn "
                      "als Teil des Werts und öffnet " + (f.port.empty() ? std::string("nichts") : f.port) +
                      ". Schreiben Sie Kommentare in eine eigene Zeile, die mit ; beginnt.");
    // An empty port ends the chain. Otherwise the name is compared in capitals, so "com4" opened
    // as COM4 brings no warning.
    if (f.port.empty())
        out.push_back("„Name“ ist leer. Der Treiber öffnet dann keinen Anschluss und meldet nichts.");
    else if (!name_comment && f.port != upper_case(f.name)) {
        /* what the driver opens is either the name's start (cut) or the
           same port written plainly (COM012 opens COM12) */
        if (upper_case(f.name).compare(0, f.port.size(), f.port) == 0)
            out.push_back("Der Treiber kürzt „Name=" + f.name + "“ und öffnet " + f.port +
                          ". Geben Sie dem Anschluss im Gerätemanager eine Nummer, die der Treiber ganz "
                          "liest, und tragen Sie diese ein.");
        else
            out.push_back("Der Treiber liest „Name=" + f.name + "“ als " + f.port + ".");
    }
    // The empty port has had its warning above and is left out here. This test stands apart from
    // the chain, so it can add to a warning about a shortened name.
    if (!f.port.empty() && !looks_like_com_port(f.port))
        out.push_back(quoted(f.port) + " ist kein COM-Anschluss. Der Treiber kann ihn nicht öffnen "
                      "und meldet nichts; Karvi bekommt dann von keinem Eingang eine Antwort.");

    // The comment is tested first because it explains why the value is not taken as 2. After that,
    // "3" or an empty value is reported, while a plain "1" and a value the driver takes as 2 pass
    // in silence.
    if (f.slave.find(';') != std::string::npos)
        out.push_back("Hinter „Slave“ steht ein Kommentar: " + quoted(f.slave) + ". Der Treiber liest ihn "
                      "als Teil des Werts und nimmt deshalb 1, also kein Erweiterungs-Interface. "
                      "Schreiben Sie Kommentare in eine eigene Zeile, die mit ; beginnt.");
    else if (f.slave_mode != 2 && f.slave != "1")
        out.push_back("„Slave=" + f.slave + "“ gilt als 1, also kein Erweiterungs-Interface. "
                      "Mit Erweiterungs-Interface schreiben Sie Slave=2.");
    return out;
}
