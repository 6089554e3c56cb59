/*
 * host_console: loads a driver DLL the way the Logo host does (LoadLibraryA,
 * the twelve exports by name, the register calling contract) and runs its
 * commands, typed at a prompt or read from a script file, one per line.
 *
 *   host_console [--print-messages] [--echo] DLL [SCRIPT]
 *
 * Message boxes show as usual when someone sits at the console; with
 * --print-messages, or when the commands do not come from a console, each
 * box is printed and confirmed, so that a script runs unattended.
 *
 * Exit code 0 at the end of the session (bad lines included: they are
 * reported and skipped), 1 when the DLL does not load or is no driver, or
 * the script cannot be read, 2 for a wrong command line, 3 when the driver
 * crashed.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include <windows.h>

#include "console_output.h"
#include "host_call.h"
#include "session.h"

namespace {

void usage()
{
    print_line("usage: host_console [--print-messages] [--echo] DLL [SCRIPT]");
    print_line("  DLL     comZendro.dll or usbZendro40.dll (with Zendro40.DLL where Windows finds it)");
    print_line("  SCRIPT  commands one per line, as typed at the prompt; without it the prompt");
}

std::string system_message(DWORD error)
{
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                   sizeof text, nullptr);
    std::string s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return s.empty() ? "error " + std::to_string(error) : s + " (error " + std::to_string(error) + ")";
}

/* A fault inside the driver ends the session with a report, not with the
   system's crash dialog. */
LONG WINAPI on_crash(EXCEPTION_POINTERS* info)
{
    char text[200];
    snprintf(text, sizeof text, "fatal: exception 0x%08lX at %p%s%s", info->ExceptionRecord->ExceptionCode,
             info->ExceptionRecord->ExceptionAddress, current_command ? " during " : "",
             current_command ? current_command : "");
    print_line(text);
    ExitProcess(3);
    return EXCEPTION_EXECUTE_HANDLER;
}

bool load_driver(driver_library& driver, const char* path)
{
    if (driver.load(path))
        return true;
    if (!driver.module) {
        const DWORD error = GetLastError();
        print_line(std::string("host_console: cannot load ") + path + ": " + system_message(error));
        /* the file is there, so what is missing is a DLL it needs */
        if (error == ERROR_MOD_NOT_FOUND && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
            print_line("host_console: a DLL that it needs is missing (usbZendro40.dll needs Zendro40.DLL next "
                       "to the program that loads it, or in the system folder)");
        return false;
    }
    std::string missing;
    for (int i = 1; i <= 12; ++i)
        if (!GetProcAddress(driver.module, export_names[i]))
            missing += std::string(missing.empty() ? "" : ", ") + export_names[i];
    print_line(std::string("host_console: ") + path + " is no driver for the host: it lacks " + missing);
    return false;
}

bool stdin_is_console()
{
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

}

int main(int argc, char** argv)
{
    session_options options;
    const char* dll = nullptr;
    const char* script = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--print-messages") == 0) {
            options.print_messages = true;
        } else if (strcmp(argv[i], "--echo") == 0) {
            options.echo = true;
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "/?") == 0) {
            usage();
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            print_line(std::string("host_console: unknown option ") + argv[i]);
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
    if (!dll) {
        usage();
        return 2;
    }

    FILE* input = stdin;
    if (script) {
        input = fopen(script, "rb");
        if (!input) {
            print_line(std::string("host_console: cannot read ") + script + ": " + strerror(errno));
            return 1;
        }
    }
    const bool typing = !script && stdin_is_console();
    options.prompt = typing;
    options.numbered = !typing;
    if (!stdin_is_console())
        options.print_messages = true;

    driver_library driver;
    if (!load_driver(driver, dll))
        return 1;
    /* after the load, which installs the test rig's own crash report */
    SetUnhandledExceptionFilter(on_crash);
    if (typing)
        print_line(std::string("host_console: ") + dll + " loaded; help lists the commands, quit ends");
    run_session(driver, input, options);
    /* as the host ends: the driver closes its device at unload */
    driver.unload();
    if (script)
        fclose(input);
    return 0;
}
