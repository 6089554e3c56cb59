/*
 * Copying the drivers. The host must be closed: Windows refuses to replace
 * a DLL that a running program has loaded.
 */
#include "install.h"

#include <windows.h>

#include "driver_setup.h"
#include "text_1252.h"

install_result install_drivers(const std::string& source, const std::string& directory)
{
    install_result r;
    if (directory.empty()) {
        r.text = "Kein Treiberordner: LOGOTreiber fehlt oder ist nicht zu gebrauchen (siehe Seite "
                 "„Einstellungen“). Es wurde nichts kopiert.\r\n";
        return r;
    }
    CreateDirectoryA(directory.c_str(), nullptr);
    r.copied = true;
    for (const char* file : {"comZendro.dll", "usbZendro40.dll"}) {
        const std::string from = source + "\\" + file, to = directory + "\\" + file;
        if (CopyFileA(from.c_str(), to.c_str(), FALSE)) {
            r.text += "Kopiert: " + to + "\r\n";
            continue;
        }
        const DWORD error = GetLastError();
        r.copied = false;
        if (error == ERROR_ACCESS_DENIED) {
            r.needs_admin = true;
            r.text += "Nicht kopiert: " + to + ". Dafür braucht es Administratorrechte.\r\n";
        } else if (error == ERROR_SHARING_VIOLATION) {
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
