/*
 * The Installieren page: both drivers copied from this program's folder
 * into the driver folder LOGOTreiber names (install), and, where there is
 * no comZendro.INI yet and a search found the box, one written for the
 * port found, as the Übernehmen page writes it.
 */
#include <string>

#include "driver_setup.h"
#include "install.h"
#include "page_frame.h"
#include "pages.h"
#include "settings_explain.h"

namespace {

void run_install()
{
    const driver_setup setup = read_driver_setup();
    const std::string unusable = setup.outcome == lookup_ok ? unusable_directory_reason(setup.facts) : "";
    std::string directory = setup.outcome == lookup_ok && unusable.empty() ? setup.directory : "";
    /* a driver this program loaded cannot be replaced, nor copied onto itself */
    live_page_stop();
    const install_result r = install_drivers(own_folder(), directory, unusable);
    std::string t = "Aus " + own_folder() + "\r\nin den Treiberordner " +
                    (directory.empty() ? std::string("(keiner)") : directory) + ":\r\n\r\n" + r.text;
    if (!r.ini_exists && r.copied) {
        if (found_port().empty())
            t += "Suchen Sie das Interface auf der Seite „Suchen“; danach legt „comZendro.INI … anlegen“ "
                 "die Datei für den gefundenen Anschluss an.\r\n";
        EnableWindow(control(id_install_ini), !found_port().empty());
    }
    if (r.needs_admin)
        t += "\r\nStarten Sie das Programm mit Administratorrechten neu (Seite „Übernehmen“).\r\n";
    t += rights_notes(setup);
    set_text(id_install_report, t);
}

void make()
{
    add_button(page_install, "Treiber installieren", 12, page_top, 180, id_install_start);
    add_button(page_install, "comZendro.INI anlegen", 202, page_top, 260, id_install_ini);
    EnableWindow(control(id_install_ini), FALSE);
    add_report(page_install, page_top + 34, id_install_report);
    set_text(id_install_report, "Kopiert comZendro.dll und usbZendro40.dll aus dem Ordner dieses Programms in den "
                                "Treiberordner, den LOGOTreiber nennt. Schließen Sie Karvi vorher.\r\nEine vorhandene "
                                "comZendro.INI bleibt, wie sie ist.\r\n");
}

bool command(int id, int)
{
    switch (id) {
    case id_install_start: run_install(); return true;
    case id_install_ini:
        if (!found_port().empty())
            write_apply(found_port(), apply_extension_chosen(), id_install_report);
        return true;
    }
    return false;
}

void port_found(const std::string& port) { set_text(id_install_ini, "comZendro.INI für " + port + " anlegen"); }

}

const page_calls install_page_calls = {make, nullptr, command, nullptr, nullptr, port_found, nullptr};
