/*
 * karvi_setup_hilfe.exe: what the setup program does to files, in C++
 * rather than in the installer's script, so that it is the same tested
 * code as the check program's (tools/shared). The setup unpacks it into its temporary
 * folder and runs it with one command per call; its output (code page
 * 1252) goes into the setup's log, its exit code says what happened:
 *
 *   schalter ANSWER_FILE       read the setup's switches from its command
 *                              line, which the setup puts into the
 *                              environment as KARVI_SETUP_BEFEHLSZEILE,
 *                              into ANSWER_FILE (UTF-16, for the script's
 *                              profile reads); 0 done
 *   ini PATH NAME SLAVE [neu]  write Name and Slave into comZendro.INI,
 *                              keeping every other line (an empty value
 *                              keeps that key); 0 written, 6 not; "neu":
 *                              the file is the sample just put there, so
 *                              no .bak of it stays
 *   tauschen NEW_DIR DIR NAME... [+ NEW_DIR DIR NAME...]
 *                              put each NEW_DIR\NAME at DIR\NAME, all or
 *                              none; 0 done, 4 a target not writable, 5 in use
 *   belegt FILE ...            5 when a FILE is in use, else 0
 *   uebungsbox PATH            whose Zendro40.DLL PATH is: 0 ours (the
 *                              practice box), 1 another's, 2 no file
 *   entfernen DIR NAME...      remove each DIR\NAME of an earlier install,
 *                              then DIR if it is empty; never comZendro.INI
 *                              or a .bak, a Zendro40.DLL only when it is the
 *                              practice box; 0 done, 5 a file in use (nothing
 *                              removed), 4 a file that would not go
 *
 * and for the wizard's „Anschluss“ page, in the part without
 * administrator rights:
 *
 *   suchen FILE                the port search, each step a line of FILE
 *                              as it comes (search_file.h); 0 at its end
 *   anschluss                  the port the teacher typed, from the
 *                              environment as KARVI_SETUP_ANSCHLUSS (no
 *                              quoting on a command line to get around):
 *                              0 and the port as it is written, or 6 and
 *                              why not (port_page_lines.h)
 *   ini_lesen PATH             what the driver reads from comZendro.INI:
 *                              "SLAVE PORT" (1 or 2, the port it opens);
 *                              0, or 2 when there is no such file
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
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

#include "config_lookup.h"
#include "driver_ini.h"
#include "file_swap.h"
#include "ini_file.h"
#include "integer_syntax.h"
#include "msi_ini.h"
#include "port_check.h"
#include "port_page_lines.h"
#include "practice_box_file.h"
#include "practice_box_owner.h"
#include "search_file.h"
#include "setting_rules.h"
#include "setup_switches.h"
#include "system_dll.h"
#include "text_1252.h"

#include <windows.h>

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
    const bool sample = argc == 6 && strcmp(argv[5], "neu") == 0;
    if (argc != 5 && !sample)
        return exit_usage;
    std::string port = argv[3];
    if (setting_refused(port, argv[4]))
        return exit_ini_not_written;
    ini_write_result result = write_ini_settings(argv[2], port, argv[4]);
    if (sample && result.backup_made) {
        DeleteFileA(result.backup.c_str());
        result.backup.clear();
        result.backup_made = false;
    }
    std::fputs(ini_write_text(argv[2], result).c_str(), stdout);
    return result.written ? 0 : exit_ini_not_written;
}

/* the log is code page 1252, as every text of the tools */
std::string in_1252(const std::wstring& text)
{
    if (text.empty())
        return "";
    const int n = WideCharToMultiByte(1252, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(1252, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

/* the setup's whole command line as Windows gave it, split by Windows'
   rules: NSIS takes a /D= out of what the script sees, and reads no
   switch quoted as a whole */
int read_setup_switches(int argc, char** argv)
{
    if (argc != 3)
        return exit_usage;
    const wchar_t variable[] = L"KARVI_SETUP_BEFEHLSZEILE";
    const DWORD size = GetEnvironmentVariableW(variable, nullptr, 0);
    if (size == 0)
        return exit_usage;
    std::wstring line(size, L'\0');
    line.resize(GetEnvironmentVariableW(variable, &line[0], size));
    const switch_reading reading = read_switches(line);
    for (const std::wstring& note : reading.notes)
        std::printf("%s\r\n", in_1252(note).c_str());
    std::printf("%s\r\n", in_1252(taken_line(reading)).c_str());

    /* UTF-16 with its mark, so that a folder's every letter comes back */
    const std::wstring text = L"\xFEFF" + switches_ini_text(reading);
    HANDLE file = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    const bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, text.data(), bytes, &written, nullptr) &&
                    written == bytes;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!ok) {
        std::printf("Die Schalter ließen sich nicht nach %s schreiben.\r\n", argv[2]);
        return exit_usage;
    }
    return 0;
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

/* a name the school's settings go by: never removed, whatever the list */
bool settings_file(const std::string& name)
{
    const std::string upper = upper_case(name);
    return upper == "COMZENDRO.INI" || (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".BAK") == 0);
}

int remove_old_install(int argc, char** argv)
{
    if (argc < 4)
        return exit_usage;
    const std::string folder = argv[2];
    std::vector<std::string> paths;
    for (int i = 3; i < argc; ++i) {
        const std::string path = folder + "\\" + argv[i];
        if (settings_file(argv[i]) || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        if (upper_case(argv[i]) == "ZENDRO40.DLL" && !is_practice_box(path)) {
            std::printf("Bleibt: %s (nicht die Übungsbox dieses Pakets)\r\n", path.c_str());
            continue;
        }
        paths.push_back(path);
    }
    /* Karvi holding a driver there: nothing goes, so that no half of the
       old copy is left */
    bool held = false;
    for (const std::string& path : paths) {
        unsigned long error = 0;
        if (file_in_use(path, &error)) {
            std::printf("In Gebrauch: %s. Aus %s wurde nichts entfernt.\r\n", path.c_str(), folder.c_str());
            held = true;
        }
    }
    if (held)
        return swap_in_use;
    int rc = 0;
    for (const std::string& path : paths) {
        if (DeleteFileA(path.c_str())) {
            std::printf("Entfernt: %s\r\n", path.c_str());
        } else {
            std::printf("Nicht entfernt: %s (Windows meldet: %s)\r\n", path.c_str(),
                        windows_error_text(GetLastError()).c_str());
            rc = swap_not_writable;
        }
    }
    if (RemoveDirectoryA(folder.c_str()))
        std::printf("Entfernt: der leere Ordner %s\r\n", folder.c_str());
    else if (GetFileAttributesA((folder + "\\comZendro.INI").c_str()) != INVALID_FILE_ATTRIBUTES)
        std::printf("Der Ordner %s bleibt mit seiner comZendro.INI.\r\n", folder.c_str());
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

/* the typed port comes through the environment: a quote or a switch in
   it stays part of the one text */
int check_typed_port()
{
    const wchar_t variable[] = L"KARVI_SETUP_ANSCHLUSS";
    const DWORD size = GetEnvironmentVariableW(variable, nullptr, 0);
    std::wstring typed(size, L'\0');
    if (size > 0)
        typed.resize(GetEnvironmentVariableW(variable, &typed[0], size));
    const typed_port verdict = judge_typed_port(in_1252(typed));
    std::printf("%s\r\n", verdict.usable ? verdict.port.c_str() : verdict.reason.c_str());
    return verdict.usable ? 0 : exit_ini_not_written;
}

int read_ini(int argc, char** argv)
{
    if (argc != 3)
        return exit_usage;
    const DWORD attributes = GetFileAttributesA(argv[2]);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 2;
    char name[setting_buffer_size], slave[setting_buffer_size];
    read_profile(port_setting.section, port_setting.key, port_setting.default_value, name, argv[2]);
    read_profile(slave_setting.section, slave_setting.key, slave_setting.default_value, slave, argv[2]);
    std::printf("%d %s\r\n", static_cast<int>(slave_mode_of(slave)), driver_port(name).c_str());
    return 0;
}

}

int main(int argc, char** argv)
{
    /* run elevated from a temporary folder: any later load by bare name
       comes from the system folder only */
    restrict_dll_search();
    /* the lines already end in CR LF: text mode would make it CR CR LF */
    _setmode(_fileno(stdout), _O_BINARY);
    const char* command = argc > 1 ? argv[1] : "";
    int rc = exit_usage;
    if (strcmp(command, "schalter") == 0)
        rc = read_setup_switches(argc, argv);
    else if (strcmp(command, "ini") == 0)
        rc = write_ini(argc, argv);
    else if (strcmp(command, "tauschen") == 0)
        rc = swap(argc, argv);
    else if (strcmp(command, "belegt") == 0)
        rc = in_use(argc, argv);
    else if (strcmp(command, "uebungsbox") == 0)
        rc = practice_box(argc, argv);
    else if (strcmp(command, "suchen") == 0 && argc == 3)
        rc = search_into_file(argv[2]);
    else if (strcmp(command, "anschluss") == 0 && argc == 2)
        rc = check_typed_port();
    else if (strcmp(command, "ini_lesen") == 0)
        rc = read_ini(argc, argv);
    else if (strcmp(command, "msi_ini") == 0 && argc == 5)
        rc = msi_write_ini(argv[2], argv[3], argv[4]);
    else if (strcmp(command, "msi_fertig") == 0 && argc == 3)
        rc = msi_drop_kept_ini(argv[2]);
    else if (strcmp(command, "entfernen") == 0)
        rc = remove_old_install(argc, argv);
    if (rc == exit_usage)
        std::fputs("karvi_setup_hilfe: schalter DATEI | ini PFAD NAME SLAVE [neu] | tauschen NEU ZIEL ... | "
                   "belegt DATEI ... | uebungsbox PFAD | entfernen ORDNER NAME ... | suchen DATEI | anschluss | "
                   "ini_lesen PFAD | msi_ini PFAD NAME SLAVE | msi_fertig PFAD\r\n", stdout);
    std::fflush(stdout);
    return rc;
}
