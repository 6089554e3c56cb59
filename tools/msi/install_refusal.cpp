/*
 * The MSI's reasons to refuse (install_refusal.h), in the order a school's
 * IT fixes them: the other installer first, then the folder, then the
 * settings. Every sentence ends by saying that nothing was changed.
 */
#include "install_refusal.h"

#include "setting_rules.h"

namespace {

// Finds the one reason to stop an install, or "" when there is none. The checks run in a fixed
// order and the first that applies returns, so someone with several problems meets them one at a
// time. This text begins with a blank because it is joined directly to the sentence before it.
const char nothing_changed[] = " Es wurde nichts installiert oder geändert.";

}

std::string install_refusal(const install_request& r)
{
    if (r.setup_installed) {
        const std::string folder = r.setup_folder.empty() ? "dem Treiberordner" : r.setup_folder;
        return "Die Karvi-Treiber sind schon mit dem Setup-Programm installiert (in " + folder +
               ", Eintrag „Karvi-Treiber (comZendro und usbZendro40)“ unter „Apps“). Entfernen Sie diese "
               "Installation zuerst, etwa mit \"" + folder + "\\karvi_treiber_entfernen.exe\" /S _?=" + folder +
               " (comZendro.INI bleibt dabei), und starten Sie dann das MSI." + nothing_changed;
    }
    if (r.newer_installed)
        return "Eine neuere Version der Karvi-Treiber ist schon installiert. Diese ältere wird nicht installiert." +
               std::string(nothing_changed);
    if (r.folder.empty())
        return "Kein Treiberordner: geben Sie ihn mit TREIBERORDNER an, etwa "
               "TREIBERORDNER=\"C:\\Program Files (x86)\\Karvi\\Treiber\". Ohne Fenster (/qn) und als Systemkonto "
               "gibt es kein LOGOTreiber, aus dem er sich lesen ließe." + std::string(nothing_changed);
    // Has to stay ahead of the drive test: the caller in msi_actions.cpp leaves drive_present
    // false for a path that is not full, so in the other order a relative path would be reported
    // as a missing drive.
    if (!is_full_folder_path(r.folder))
        return "TREIBERORDNER=" + r.folder + " ist kein vollständiger Pfad: geben Sie den Ordner mit Laufwerk an, "
               "etwa C:\\Program Files (x86)\\Karvi\\Treiber, oder als \\\\Server\\Freigabe\\Ordner." + nothing_changed;
    if (!r.drive_present)
        return "TREIBERORDNER=" + r.folder + ": dieses Laufwerk oder diese Freigabe gibt es auf diesem PC nicht." +
               nothing_changed;
    // check_settings gets a copy, so the message below quotes PORT as it was given, whatever the
    // call does to its argument.
    std::string port = r.port;
    const setting_fault fault = check_settings(port, r.slave);
    if (fault == port_unusable)
        return "PORT=" + r.port + " ist kein COM-Anschluss, den der Treiber so öffnet (etwa PORT=COM4)." +
               nothing_changed;
    if (fault == slave_unusable)
        return "SLAVE=" + r.slave + ": es gibt nur SLAVE=1 (ohne Erweiterungs-Interface) und SLAVE=2 (mit)." +
               nothing_changed;
    return "";
}
