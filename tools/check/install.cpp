/*
 * Putting the drivers in place, all of them or none: through the same
 * file swap as the setup (file_swap.h), so that a failure half-way never
 * leaves a new comZendro.dll beside an old usbZendro40.dll. The host must
 * be closed: Windows refuses to replace a DLL that a running program has
 * loaded. A driver that is already the one in place (the same bytes, or
 * this very file when the program runs from the driver folder) is left
 * out of the swap.
 */
#include "install.h"

#include <windows.h>

#include <vector>

#include "driver_setup.h"
#include "file_bytes.h"
#include "file_swap.h"
#include "text_1252.h"

namespace {

bool same_bytes(const std::string& a, const std::string& b)
{
    std::string x, y;
    return read_file_bytes(a, x) && read_file_bytes(b, y) && x == y;
}

/* the folder and any missing one above it */
bool make_folder(const std::string& folder, DWORD& error)
{
    const DWORD a = GetFileAttributesA(folder.c_str());
    if (a != INVALID_FILE_ATTRIBUTES)
        return true;
    const auto slash = folder.find_last_of('\\');
    if (slash != std::string::npos && slash > 2 && !make_folder(folder.substr(0, slash), error))
        return false;
    if (CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return true;
    error = GetLastError();
    return false;
}

/* why the swap stopped at a file, for a teacher */
std::string refusal(const swap_result& s, install_result& r)
{
    if (s.error == ERROR_ACCESS_DENIED) {
        r.needs_admin = true;
        return "Nicht kopiert: " + s.file + ". Dafür braucht es Administratorrechte.\r\n";
    }
    if (s.outcome == swap_in_use || s.error == ERROR_USER_MAPPED_FILE)
        return "Nicht kopiert: " + s.file + ". Die Datei ist in Gebrauch: schließen Sie Karvi.\r\n";
    return "Nicht kopiert: " + s.file + ". Windows meldet: " + windows_error_text(s.error) + "\r\n";
}

/* the drivers that differ from the package's, each named in r.text once
   it is known whether they went in */
std::vector<file_pair> drivers_to_swap(const std::string& source, const std::string& directory, install_result& r)
{
    std::vector<file_pair> pairs;
    for (const char* file : {"comZendro.dll", "usbZendro40.dll"}) {
        const std::string from = source + "\\" + file, to = directory + "\\" + file;
        if (file_exists(to) && same_bytes(from, to))
            r.text += "Schon da: " + to + " (dieselbe Datei wie im Paket)\r\n";
        else
            pairs.push_back({from, to});
    }
    return pairs;
}

}

install_result install_drivers(const std::string& source, const std::string& directory, const std::string& reason)
{
    install_result r;
    if (directory.empty()) {
        r.text = reason.empty() ? "Kein Treiberordner: LOGOTreiber fehlt oder ist nicht zu gebrauchen (siehe Seite "
                                  "„Einstellungen“). Es wurde nichts kopiert.\r\n"
                                : "Kein Treiberordner: " + reason + " Es wurde nichts kopiert.\r\n";
        return r;
    }
    const DWORD attributes = GetFileAttributesA(directory.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        r.text = directory + " ist eine Datei, kein Ordner. Es wurde nichts kopiert.\r\n";
        return r;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = 0;
        if (!make_folder(directory, error)) {
            r.needs_admin = error == ERROR_ACCESS_DENIED;
            r.text = "Den Ordner " + directory + " gibt es nicht, und er ließ sich nicht anlegen" +
                     (r.needs_admin ? std::string(": dafür braucht es Administratorrechte.")
                                    : ". Windows meldet: " + windows_error_text(error)) +
                     "\r\nEs wurde nichts kopiert.\r\n";
            return r;
        }
        r.folder_made = true;
        r.text = "Den Ordner " + directory + " gab es nicht: er ist jetzt angelegt.\r\n";
    }
    const std::vector<file_pair> pairs = drivers_to_swap(source, directory, r);
    r.copied = true;
    for (const auto& p : pairs) {
        const DWORD a = GetFileAttributesA(p.target.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) {
            r.copied = false;
            r.text += "Nicht kopiert: " + p.target + " ist schreibgeschützt. Heben Sie den Schreibschutz auf (im "
                      "Explorer Rechtsklick auf die Datei, „Eigenschaften“, Haken bei „Schreibgeschützt“ "
                      "entfernen).\r\n";
        }
    }
    if (r.copied && !pairs.empty()) {
        const swap_result s = swap_files(pairs);
        r.copied = s.outcome == swap_done;
        if (r.copied)
            for (const auto& p : pairs)
                r.text += "Kopiert: " + p.target + "\r\n";
        else
            r.text += refusal(s, r);
    }
    if (!r.copied && !pairs.empty())
        r.text += "Kein Treiber wurde ausgetauscht: die Treiber im Ordner sind dieselben wie vorher.\r\n";
    r.ini_exists = file_exists(directory + "\\comZendro.INI");
    r.text += r.ini_exists ? "comZendro.INI ist schon da und bleibt, wie sie ist.\r\n"
                           : "comZendro.INI fehlt noch.\r\n";
    return r;
}
