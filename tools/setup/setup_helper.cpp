/*
 * karvi_setup_hilfe.exe: what the setup program does to files, in C++
 * rather than in the installer's script, so that it is the same tested
 * code as the check program's. The setup unpacks it into its temporary
 * folder and runs it with one command per call; its output (code page
 * 1252) goes into the setup's log, its exit code says what happened:
 *
 *   ini PATH NAME SLAVE        write Name and Slave into comZendro.INI,
 *                              keeping every other line (an empty value
 *                              keeps that key); 0 written, 6 not
 *   tauschen NEW_DIR DIR NAME... [+ NEW_DIR DIR NAME...]
 *                              put each NEW_DIR\NAME at DIR\NAME, all or
 *                              none; 0 done, 4 a target not writable, 5 in use
 *   belegt FILE ...            5 when a FILE is in use, else 0
 *   uebungsbox PATH            whose Zendro40.DLL PATH is: 0 ours (the
 *                              practice box), 1 another's, 2 no file
 *
 * and for the MSI, which installs it in the driver folder (msi_ini.h):
 *
 *   msi_ini PATH NAME SLAVE    the INI kept aside, then written as the
 *                              setup writes it (the sample, which the
 *                              helper carries, where there is none)
 *   msi_fertig PATH            the copies kept aside dropped
 *
 * 9 for a command line it does not understand.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "file_swap.h"
#include "ini_file.h"
#include "msi_ini.h"
#include "practice_box_owner.h"
#include "setting_rules.h"
#include "system_dll.h"
#include "text_1252.h"

namespace {

const int exit_usage = 9;
const int exit_ini_not_written = 6;

/* /PORT= and /SLAVE= come from a school's script and go into its INI:
   only a COM port that the driver reads whole, and 1 or 2, are written
   (an empty one keeps its key); anything else leaves the file as it is */
bool setting_refused(std::string& port, const std::string& slave)
{
    const setting_fault fault = check_settings(port, slave);
    if (fault == port_unusable)
        std::printf("Nicht geschrieben: /PORT=%s ist kein COM-Anschluss, den der Treiber so öffnet "
                    "(etwa /PORT=COM4).\r\n", port.c_str());
    else if (fault == slave_unusable)
        std::printf("Nicht geschrieben: /SLAVE=%s, es gibt nur /SLAVE=1 (ohne Erweiterungs-Interface) und "
                    "/SLAVE=2 (mit).\r\n", slave.c_str());
    return fault != settings_fine;
}

int write_ini(int argc, char** argv)
{
    if (argc != 5)
        return exit_usage;
    std::string port = argv[3];
    if (setting_refused(port, argv[4]))
        return exit_ini_not_written;
    const ini_write_result result = write_ini_settings(argv[2], port, argv[4]);
    std::fputs(ini_write_text(argv[2], result).c_str(), stdout);
    return result.written ? 0 : exit_ini_not_written;
}

/* groups "NEW_FOLDER TARGET_FOLDER NAME..." separated by "+" */
int swap(int argc, char** argv)
{
    std::vector<file_pair> pairs;
    std::string names;
    for (int i = 2; i < argc;) {
        if (i + 2 >= argc)
            return exit_usage;
        const std::string from = argv[i], to = argv[i + 1];
        for (i += 2; i < argc && strcmp(argv[i], "+") != 0; ++i) {
            pairs.push_back({from + "\\" + argv[i], to + "\\" + argv[i]});
            names += std::string(names.empty() ? "" : ", ") + argv[i];
        }
        if (i < argc)
            ++i;
    }
    if (pairs.empty())
        return exit_usage;
    const swap_result r = swap_files(pairs);
    if (r.outcome == swap_done)
        std::printf("Installiert: %s\r\n", names.c_str());
    else if (r.outcome == swap_in_use)
        std::printf("In Gebrauch: %s. Nichts wurde geändert.\r\n", r.file.c_str());
    else
        std::printf("Nicht zu schreiben: %s (Windows meldet: %s). Nichts wurde geändert.\r\n", r.file.c_str(),
                    windows_error_text(r.error).c_str());
    return r.outcome;
}

int in_use(int argc, char** argv)
{
    int rc = 0;
    for (int i = 2; i < argc; ++i) {
        unsigned long error = 0;
        if (file_in_use(argv[i], &error)) {
            std::printf("In Gebrauch: %s\r\n", argv[i]);
            rc = swap_in_use;
        }
    }
    return rc;
}

int practice_box(int argc, char** argv)
{
    if (argc != 3)
        return exit_usage;
    const practice_box_owner owner = zendro40_owner(argv[2]);
    const char* words[] = {"die Übungsbox dieses Pakets", "nicht die Übungsbox (eine andere Zendro40.DLL)",
                           "keine Datei"};
    std::printf("%s: %s\r\n", argv[2], words[owner]);
    return owner;
}

}

int main(int argc, char** argv)
{
    /* run elevated from a temporary folder: any later load by bare name
       comes from the system folder only */
    restrict_dll_search();
    const char* command = argc > 1 ? argv[1] : "";
    int rc = exit_usage;
    if (strcmp(command, "ini") == 0)
        rc = write_ini(argc, argv);
    else if (strcmp(command, "tauschen") == 0)
        rc = swap(argc, argv);
    else if (strcmp(command, "belegt") == 0)
        rc = in_use(argc, argv);
    else if (strcmp(command, "uebungsbox") == 0)
        rc = practice_box(argc, argv);
    else if (strcmp(command, "msi_ini") == 0 && argc == 5)
        rc = msi_write_ini(argv[2], argv[3], argv[4]);
    else if (strcmp(command, "msi_fertig") == 0 && argc == 3)
        rc = msi_drop_kept_ini(argv[2]);
    if (rc == exit_usage)
        std::fputs("karvi_setup_hilfe: ini PFAD NAME SLAVE | tauschen NEU ZIEL ... | belegt DATEI ... | "
                   "uebungsbox PFAD | msi_ini PFAD NAME SLAVE | msi_fertig PFAD\r\n", stdout);
    std::fflush(stdout);
    return rc;
}
