/*
 * The USB page: where the host will find the Zendro40.DLL that
 * usbZendro40.dll imports, and whether it can load each copy (the work is
 * usb_search's). The host's program is looked for once per window; one
 * the teacher chooses is remembered for the next start.
 */
#include <string>

#include <windows.h>
#include <commdlg.h>

#include "driver_setup.h"
#include "page_frame.h"
#include "pages.h"
#include "usb_search.h"

namespace {

std::string host_program;   /* the host's program file, once found or chosen */

void run_usb_check()
{
    if (host_program.empty())
        host_program = find_host_program();
    const driver_setup setup = read_driver_setup();
    std::string t = host_program.empty() ? std::string("Karvi-Programm: nicht gefunden\r\n")
                                         : "Karvi-Programm: " + host_program + "\r\n";
    set_text(id_usb_report, t + usb_report(host_program, setup.directory));
}

void choose_host()
{
    wchar_t file[MAX_PATH] = L"";
    OPENFILENAMEW o = {};
    o.lStructSize = sizeof o;
    o.hwndOwner = main_window();
    o.lpstrFilter = L"Programme (*.exe)\0*.exe\0";
    o.lpstrFile = file;
    o.nMaxFile = MAX_PATH;
    o.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&o))
        return;
    char path[MAX_PATH * 2];
    WideCharToMultiByte(CP_ACP, 0, file, -1, path, sizeof path, nullptr, nullptr);
    host_program = path;
    remember_host_program(path);
    run_usb_check();
}

void make()
{
    host_program.clear();
    add_button(page_usb, "Prüfen", 12, page_top, 130, id_usb_check);
    add_button(page_usb, "Karvi-Programm wählen …", 152, page_top, 220, id_usb_choose_host);
    add_report(page_usb, page_top + 34, id_usb_report);
}

bool command(int id, int)
{
    switch (id) {
    case id_usb_check: run_usb_check(); return true;
    case id_usb_choose_host: choose_host(); return true;
    }
    return false;
}

}

const page_calls usb_page_calls = {make, nullptr, command, nullptr, run_usb_check, nullptr, nullptr};
