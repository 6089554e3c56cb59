/*
 * host_console: loads a driver DLL the way the Logo host does (by its
 * file, the twelve exports by name, the register calling contract, the
 * host's x87 control word) and runs its commands, typed at a prompt or
 * read from a script file, one per line. It loads no DLL planted beside it
 * (driver_file.h).
 *
 *   host_console [--english] [--print-messages] [--echo] DLL [SCRIPT]
 *
 * Started with nothing (a double-click), it asks which driver to load and
 * opens its prompt. It speaks German; --english is for developers.
 * Message boxes show as usual when someone sits at the console; with
 * --print-messages, or when the commands do not come from a console, each
 * box is printed and confirmed, so that a script runs unattended.
 *
 * Exit code 0 at the end of the session (bad lines included: they are
 * reported and skipped), 1 when the DLL does not load or is no driver, or
 * the script cannot be read or is no text it can read, 2 for a wrong
 * command line, 3 when the driver crashed.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include <windows.h>

#include "console_control.h"
#include "console_output.h"
#include "driver_file.h"
#include "host_call.h"
#include "program_folder.h"
#include "script_reader.h"
#include "session.h"
#include "system_dll.h"
#include "system_text.h"

namespace {

language lang = language::de;

void usage()
{
    print_line(say(lang, "Aufruf: host_console [--english] [--print-messages] [--echo] TREIBER [SKRIPT]",
                   "usage: host_console [--english] [--print-messages] [--echo] DLL [SCRIPT]"));
    print_line(say(lang, "  TREIBER  comZendro.dll oder usbZendro40.dll (mit Zendro40.DLL, wo Windows sie findet)",
                   "  DLL     comZendro.dll or usbZendro40.dll (with Zendro40.DLL where Windows finds it)"));
    print_line(say(lang, "  SKRIPT   Befehle, einer je Zeile, wie an der Eingabe; ohne SKRIPT die Eingabe",
                   "  SCRIPT  commands one per line, as typed at the prompt; without it the prompt"));
    print_line(say(lang, "  ohne alles: fragt nach dem Treiber und \xF6" "ffnet die Eingabe",
                   "  with nothing: asks for the driver and opens the prompt"));
}

std::string system_message(DWORD error, const std::string& path)
{
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                   sizeof text, nullptr);
    const std::string s = fill_inserts(text, path);
    const std::string code = say(lang, "Fehler ", "error ") + std::to_string(error);
    return s.empty() ? code : s + " (" + code + ")";
}

/* A fault inside the driver ends the session with a report, not with the
   system's crash dialog. */
LONG WINAPI on_crash(EXCEPTION_POINTERS* info)
{
    char text[200];
    snprintf(text, sizeof text, say(lang, "Absturz: Ausnahme 0x%08lX bei %p%s%s", "fatal: exception 0x%08lX at %p%s%s"),
             info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress,
             current_command ? say(lang, " w\xE4hrend ", " during ") : "", current_command ? current_command : "");
    print_line(text);
    ExitProcess(3);
    return EXCEPTION_EXECUTE_HANDLER;
}

bool load_driver(driver_library& driver, const char* path, driver_kind kind)
{
    const std::string full_path = driver_path(path);
    if (load_driver_file(driver, full_path))
        return true;
    const std::string head = std::string("host_console: ") + path + say(lang, " l\xE4sst sich nicht laden: ", ": cannot load: ");
    if (!driver.module) {
        const DWORD error = GetLastError();
        /* Windows says 193, Wine 126, for a vendor library of the wrong kind */
        const std::vector<std::string> wrong =
            kind == driver_kind::usb ? wrong_vendor_copies(full_path, lang) : std::vector<std::string>();
        for (const std::string& copy : wrong)
            print_line(head + say(lang, "er braucht Zendro40.DLL, und ", "it needs Zendro40.DLL, and ") + copy);
        if (!wrong.empty()) {
            print_line(say(lang, "host_console: Legen Sie an ihre Stelle die 32-Bit-Ausgabe von Zendro40.DLL.",
                           "host_console: put the 32-bit edition of Zendro40.DLL in its place."));
            return false;
        }
        print_line(head + system_message(error, path));
        /* the file is there, so what is missing is a DLL it needs */
        if (error == ERROR_MOD_NOT_FOUND && GetFileAttributesA(full_path.c_str()) != INVALID_FILE_ATTRIBUTES)
            print_line(say(lang,
                           "host_console: eine DLL, die er braucht, fehlt (usbZendro40.dll braucht Zendro40.DLL: "
                           "host_console sucht sie neben usbZendro40.dll, neben host_console.exe und im "
                           "Systemordner, Karvi neben dem Karvi-Programm und im Systemordner)",
                           "host_console: a DLL that it needs is missing (usbZendro40.dll needs Zendro40.DLL: "
                           "host_console looks for it beside usbZendro40.dll, beside host_console.exe and in the "
                           "system folder, the host beside its program and in the system folder)"));
        return false;
    }
    std::string missing;
    for (int i = 1; i <= 12; ++i)
        if (!GetProcAddress(driver.module, export_names[i]))
            missing += std::string(missing.empty() ? "" : ", ") + export_names[i];
    print_line(std::string("host_console: ") + path +
               say(lang, " ist kein Treiber f\xFCr Karvi: es fehlt ", " is no driver for the host: it lacks ") + missing);
    return false;
}

/* why a script did not open, in lang (the C library says it in English) */
std::string open_failure(const char* path, int error)
{
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return say(lang, "das ist ein Ordner, keine Datei", "it is a folder, not a file");
    if (error == ENOENT)
        return say(lang, "die Datei gibt es nicht", "there is no such file");
    if (error == EACCES)
        return say(lang, "Windows verweigert den Zugriff", "Windows denies access");
    return strerror(error);
}

int next_file_byte(void* file)
{
    return fgetc(static_cast<FILE*>(file));
}

/* The whole script is read once before any command runs, so that a file
   that is no readable text runs nothing. */
bool script_readable(FILE* file, const char* name)
{
    script_reader reader;
    reader.get = next_file_byte;
    reader.context = file;
    reader.lang = lang;
    std::string line;
    read_status status;
    while ((status = next_script_line(reader, line)) == read_status::line) {
    }
    const bool failed = ferror(file) != 0;
    if (status == read_status::unreadable || failed)
        print_line(std::string("host_console: ") + name + say(lang, " l\xE4sst sich nicht lesen: ", ": cannot read: ") +
                   (failed ? std::string(strerror(errno)) : reader.why));
    rewind(file);
    return status != read_status::unreadable && !failed;
}

bool stdin_is_console()
{
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

/* the file name of path, lower case */
std::string base_name(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

driver_kind kind_of(const std::string& path)
{
    const std::string name = base_name(path);
    if (name == "comzendro.dll" || name == "comzendro")
        return driver_kind::serial;
    if (name == "usbzendro40.dll" || name == "usbzendro40")
        return driver_kind::usb;
    return driver_kind::other;
}

std::string read_typed_line()
{
    std::string line;
    int c;
    while ((c = fgetc(stdin)) != EOF && c != '\n')
        line += static_cast<char>(c);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

/* A double-click starts the console with nothing: it asks which driver to
   load, from its own folder, where the package puts both. */
std::string ask_for_driver()
{
    print_line(say(lang, "host_console: Welcher Treiber soll geladen werden?",
                   "host_console: which driver shall be loaded?"));
    print_line(say(lang, "  1  comZendro.dll   (serielles Interface, COM-Port)",
                   "  1  comZendro.dll   (serial box, COM port)"));
    print_line(say(lang, "  2  usbZendro40.dll (USB-Interface, braucht Zendro40.DLL)",
                   "  2  usbZendro40.dll (USB interface, needs Zendro40.DLL)"));
    print_text(say(lang, "Nummer oder Dateiname, nur Eingabetaste = 1: ", "number or file name, Enter alone = 1: "));
    std::string answer = read_typed_line();
    if (answer.empty() || answer == "1")
        answer = "comZendro.dll";
    else if (answer == "2")
        answer = "usbZendro40.dll";
    const std::string beside = program_folder() + answer;
    if (answer.find_first_of("\\/:") == std::string::npos && GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES)
        return beside;
    return answer;
}

/* so that a window opened by a double-click does not vanish with its error */
void wait_for_enter()
{
    print_text(say(lang, "Eingabetaste schlie\xDF" "t das Fenster.", "Press Enter to close the window."));
    read_typed_line();
}

}

int main(int argc, char** argv)
{
    session_options options;
    const char* dll = nullptr;
    const char* script = nullptr;
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "--english") == 0)
            lang = language::en;
    options.lang = lang;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--english") == 0) {
        } else if (strcmp(argv[i], "--print-messages") == 0) {
            options.print_messages = true;
        } else if (strcmp(argv[i], "--echo") == 0) {
            options.echo = true;
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "/?") == 0 ||
                   strcmp(argv[i], "--hilfe") == 0) {
            usage();
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            print_line(std::string(say(lang, "host_console: unbekannte Option ", "host_console: unknown option ")) +
                       argv[i]);
            usage();
            return 2;
        } else if (!dll) {
            dll = argv[i];
        } else if (!script) {
            script = argv[i];
        } else {
            usage();
            return 2;
        }
    }
    /* before anything else loads a DLL */
    restrict_dll_search();
    /* from here on, however the session ends, allesaus is its last call */
    install_console_control();

    const bool asked = !dll && argc == 1 && stdin_is_console();
    std::string asked_path;
    if (asked) {
        asked_path = ask_for_driver();
        dll = asked_path.c_str();
    }
    if (!dll) {
        usage();
        return 2;
    }

    FILE* input = stdin;
    if (script) {
        input = fopen(script, "rb");
        if (!input) {
            print_line(std::string("host_console: ") + script + say(lang, " l\xE4sst sich nicht lesen: ", ": cannot read: ") +
                       open_failure(script, errno));
            return 1;
        }
        if (!script_readable(input, script)) {
            fclose(input);
            return 1;
        }
    }
    const bool typing = !script && stdin_is_console();
    options.prompt = typing;
    options.numbered = !typing;
    options.kind = kind_of(dll);
    if (!stdin_is_console())
        options.print_messages = true;

    driver_library driver;
    if (!load_driver(driver, dll, options.kind)) {
        if (asked)
            wait_for_enter();
        return 1;
    }
    /* after the load, which installs the test rig's own crash report */
    SetUnhandledExceptionFilter(on_crash);
    if (typing)
        print_line(std::string("host_console: ") + dll +
                   say(lang, " geladen; hilfe zeigt die Befehle, ende schaltet alles aus und beendet",
                       " loaded; help lists the commands, quit switches everything off and ends"));
    const bool readable = run_session(driver, input, options);
    /* as the host ends: the driver closes its device at unload */
    driver.unload();
    if (script)
        fclose(input);
    return readable ? 0 : 1;
}
