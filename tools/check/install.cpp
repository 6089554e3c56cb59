/*
 * Copying the drivers. The host must be closed: Windows refuses to replace
 * a DLL that a running program has loaded. A driver that is already the
 * one in place (the same bytes, or this very file when the program runs
 * from the driver folder) is left alone.
 */
#include "install.h"

#include <windows.h>

#include "driver_setup.h"
#include "ini_file.h"
#include "text_1252.h"

namespace {

bool same_bytes(const std::string& a, const std::string& b)
{
    std::string x, y;
    return read_ini_bytes(a, x) && read_ini_bytes(b, y) && x == y;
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
    r.copied = true;
    for (const char* file : {"comZendro.dll", "usbZendro40.dll"}) {
        const std::string from = source + "\\" + file, to = directory + "\\" + file;
        if (file_exists(to) && same_bytes(from, to)) {
            r.text += "Schon da: " + to + " (dieselbe Datei wie im Paket)\r\n";
            continue;
        }
        const DWORD to_attributes = GetFileAttributesA(to.c_str());
        if (to_attributes != INVALID_FILE_ATTRIBUTES && (to_attributes & FILE_ATTRIBUTE_READONLY)) {
            r.copied = false;
            r.text += "Nicht kopiert: " + to + " ist schreibgeschützt. Heben Sie den Schreibschutz auf (im Explorer "
                      "Rechtsklick auf die Datei, „Eigenschaften“, Haken bei „Schreibgeschützt“ entfernen).\r\n";
            continue;
        }
        if (CopyFileA(from.c_str(), to.c_str(), FALSE)) {
            r.text += "Kopiert: " + to + "\r\n";
            continue;
        }
        const DWORD error = GetLastError();
        r.copied = false;
        if (error == ERROR_ACCESS_DENIED) {
            r.needs_admin = true;
            r.text += "Nicht kopiert: " + to + ". Dafür braucht es Administratorrechte.\r\n";
        } else if (error == ERROR_SHARING_VIOLATION || error == ERROR_USER_MAPPED_FILE || error == ERROR_LOCK_VIOLATION) {
            r.text += "Nicht kopiert: " + to + ". Die Datei ist in Gebrauch: schließen Sie Karvi.\r\n";
        } else {
            r.text += "Nicht kopiert: " + to + ". Windows meldet: " + windows_error_text(error) + "\r\n";
        }
    }
    r.ini_exists = file_exists(directory + "\\comZendro.INI");
    r.text += r.ini_exists ? "comZendro.INI ist schon da und bleibt, wie sie ist.\r\n"
                           : "comZendro.INI fehlt noch.\r\n";
    return r;
}
