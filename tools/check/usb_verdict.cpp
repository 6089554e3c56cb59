/*
 * The wording of the USB page's verdict.
 */
#include "usb_verdict.h"

namespace {

// Each phrase completes the "ist ..." in host_verdict, which asks only about kinds other than
// pe_dll_i386. The default therefore stands for pe_not_a_program.
std::string kind_problem(pe_kind kind)
{
    switch (kind) {
    case pe_dll_64bit: return "eine 64-Bit-DLL, und Karvi ist ein 32-Bit-Programm";
    case pe_dll_other: return "eine DLL für einen anderen Prozessor";
    case pe_not_a_dll: return "keine DLL";
    default: return "keine Programmdatei (beschädigt?)";
    }
}

}

int copy_the_host_takes(const std::vector<vendor_copy>& copies)
{
    // Looks at presence only, not at the kind, because Windows does not go on to a later folder
    // when the first file proves unloadable. With copies absent, 64-bit, 32-bit the result is 1,
    // and the good third copy does not help.
    for (size_t i = 0; i < copies.size(); ++i)
        if (copies[i].present)
            return static_cast<int>(i);
    return -1;
}

std::string copy_text(const vendor_copy& c, bool for_host)
{
    if (!c.present)
        return "nicht da";
    std::string t;
    // Every pe_kind listed here sets t; a kind added later needs its own case, or the text stays
    // empty.
    switch (c.kind) {
    case pe_dll_i386: t = for_host ? "da, eine 32-Bit-DLL: Karvi kann sie laden" : "da, eine 32-Bit-DLL"; break;
    case pe_dll_64bit: t = "da, aber eine 64-Bit-DLL: Karvi (32 Bit) kann sie nicht laden"; break;
    case pe_dll_other: t = "da, aber eine DLL für einen anderen Prozessor"; break;
    case pe_not_a_dll: t = "da, aber keine DLL"; break;
    case pe_not_a_program: t = "da, aber keine Programmdatei (beschädigt?)"; break;
    }
    if (c.practice)
        t += "; das ist die Übungsbox, kein USB-Interface";
    return t;
}

std::string host_verdict(const std::vector<vendor_copy>& copies, const std::string& host_folder)
{
    const int taken = copy_the_host_takes(copies);
    // Must come before copies is indexed, since -1 is no valid index.
    if (taken < 0)
        return "Karvi findet Zendro40.DLL nicht: usbZendro40.dll lädt dann gar nicht. Legen Sie Zendro40.DLL in den "
               "Programmordner von Karvi.\r\n";
    const vendor_copy& c = copies[taken];
    if (c.kind != pe_dll_i386) {
        const std::string file = c.folder + "\\Zendro40.DLL";
        std::string t = "Karvi kann usbZendro40.dll nicht laden: die erste Zendro40.DLL, auf die Windows für Karvi "
                        "stößt, " + file + ", ist " + kind_problem(c.kind) + ". Ersetzen Sie diese Datei durch die "
                        "32-Bit-Zendro40.DLL des USB-Interfaces";
        // The program folder is searched first, so a good copy there wins over the bad one. The
        // advice is dropped when the bad copy already lies there and has to be replaced. The plain
        // comparison suffices because usb_report passes the same string as folder and as
        // host_folder.
        if (!host_folder.empty() && c.folder != host_folder)
            t += ", oder legen Sie die 32-Bit-Zendro40.DLL in den Programmordner von Karvi (" + host_folder +
                 "): dort sucht Windows zuerst";
        return t + ".\r\n";
    }
    if (c.practice)
        return "Karvi lädt die Übungsbox: die Befehle an das USB-Interface gehen an ihr Fenster.\r\n";
    return "Karvi findet Zendro40.DLL: " + c.folder + "\\Zendro40.DLL.\r\n";
}
