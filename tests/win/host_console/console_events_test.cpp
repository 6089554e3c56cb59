// Ending a console session from outside while motor 1 runs and a long
// pause is under way: the pause ends at once and allesaus is the last
// frame the box gets. Ctrl+C is sent for real to host_console.exe in a
// console of its own, also while it waits at its prompt for the next typed
// line, and a start with nothing (a double-click) is typed at the same way. A closed window cannot be sent under Wine (closing
// Wine's console ends the program without a CTRL_CLOSE_EVENT), so that
// case calls the console's handler itself, on another thread, while the
// session runs in this process: what matters there is that everything is
// off before the handler returns, since Windows ends the program then.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include <windows.h>

#include "console_control.h"
#include "host_call.h"
#include "program_folder.h"
#include "host_setup.h"
#include "session.h"
#include "sim_client.h"

namespace {

// motor 2 must never run: the session ends during the pause
const char script_text[] = "vorbereitung\r\nmotor 1 1\r\npause 600\r\nmotor 2 1\r\n";

// Scripts and outputs go to the prefix's own temporary folder, not beside
// the program: the program's folder is shared by the runs in both kinds of
// Windows, side by side, and their process ids may be the same.
std::string work_folder()
{
    char path[MAX_PATH] = "";
    GetTempPathA(sizeof path, path);
    return path;
}

// A file of this run's own: the console that Windows made for an earlier
// run's child may still hold that run's output file open for a moment.
std::string output_name(const char* base)
{
    return work_folder() + base + "_" + std::to_string(GetCurrentProcessId()) + ".txt";
}

void write_file(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

std::string read_file(const std::string& path)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

// Until the box has motor 1 on and the pause is refreshing it: the record
// grows while the output word stays 0x01.
bool wait_for_pause_with_motor_1(DWORD limit_ms)
{
    const DWORD start = GetTickCount();
    long seen = -1;
    while (GetTickCount() - start < limit_ms) {
        if (sim_outputs() == 1) {
            const long count = sim_count();
            if (seen >= 0 && count > seen + 3)
                return true;
            if (seen < 0)
                seen = count;
        }
        Sleep(20);
    }
    return false;
}

// the frames after the session's end: the last is allesaus (master box
// alone: C1 with outputs 00), and motor 2 (bit 2) was never on
void expect_switched_off_at_the_end()
{
    EXPECT_EQ(sim_outputs(), 0);
    std::vector<std::string> frames;
    ASSERT_TRUE(sim_frames(frames));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), "C100");
    for (const std::string& f : frames)
        EXPECT_EQ(strtoul(f.substr(2, 2).c_str(), nullptr, 16) & 0x04, 0u) << "motor 2 ran: " << f;
}

class console_events : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_open("COM6")) << "box simulator not reachable on COM6";
        ASSERT_TRUE(sim_reset());
        use_port("COM5", "1");
    }
    void TearDown() override { sim_close(); }
};

TEST_F(console_events, ctrl_c_during_a_pause_switches_everything_off)
{
    const std::string folder = program_folder();
    const std::string script = work_folder() + "ctrl_c_script.txt";
    write_file(script, script_text);
    const std::string output = output_name("ctrl_c_output");
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = out;
    si.hStdInput = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION pi = {};
    std::string command = "\"" + folder + "host_console.exe\" comZendro.dll \"" + script + "\"";
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE,
                               CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr, folder.c_str(), &si, &pi))
        << GetLastError();
    CloseHandle(out);

    const bool running = wait_for_pause_with_motor_1(20000);
    if (running) {
        // Ctrl+C as the console delivers it, to the console's process group
        FreeConsole();
        ASSERT_TRUE(AttachConsole(pi.dwProcessId)) << GetLastError();
        SetConsoleCtrlHandler(nullptr, TRUE);   // not to this test program
        EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, pi.dwProcessId)) << GetLastError();
        FreeConsole();
    }
    // the pause had 60 s to go; far less means it was ended
    const bool ended = WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(pi.hProcess, 99);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const std::string printed = read_file(output);
    DeleteFileA(output.c_str());
    ASSERT_TRUE(running) << "motor 1 and the pause never reached the box\n" << printed;
    ASSERT_TRUE(ended) << "the console did not end on Ctrl+C\n" << printed;
    EXPECT_EQ(code, 0u) << printed;
    expect_switched_off_at_the_end();
    EXPECT_NE(printed.find("pause 600 -> nach"), std::string::npos) << printed;
    EXPECT_NE(printed.find("allesaus (Strg+C) -> alle Ausg\xC3\xA4nge aus; Eing\xC3\xA4nge:"), std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("motor 2 1 ->"), std::string::npos) << printed;
}

// until the output holds text, or the limit
bool wait_for_output(const std::string& path, const char* text, DWORD limit_ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < limit_ms) {
        if (read_file(path).find(text) != std::string::npos)
            return true;
        Sleep(20);
    }
    return false;
}

// host_console.exe in a new console and process group of its own, its
// output into a file; the keyboard is that console's unless a script is
// given
struct console_child {
    PROCESS_INFORMATION pi = {};
    std::string output;
    ~console_child()
    {
        if (!output.empty())
            DeleteFileA(output.c_str());
    }

    bool start(const std::string& arguments, const char* output_name)
    {
        const std::string folder = program_folder();
        output = ::output_name(output_name);
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 CREATE_ALWAYS, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE)
            return false;
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = si.hStdError = out;
        si.hStdInput = nullptr;   // the new console's keyboard
        std::string command = "\"" + folder + "host_console.exe\" " + arguments;
        const bool ok = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE,
                                       CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr, folder.c_str(), &si,
                                       &pi) != 0;
        CloseHandle(out);
        return ok;
    }

    // keys on the console's keyboard, as a user types them; '\r' is Enter
    bool type(const std::string& text)
    {
        FreeConsole();
        if (!AttachConsole(pi.dwProcessId)) {
            fprintf(stderr, "AttachConsole: %lu\n", GetLastError());
            return false;
        }
        HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
        if (in == INVALID_HANDLE_VALUE)
            fprintf(stderr, "CONIN$: %lu\n", GetLastError());
        std::vector<INPUT_RECORD> keys;
        for (char c : text) {
            INPUT_RECORD r = {};
            r.EventType = KEY_EVENT;
            r.Event.KeyEvent.wRepeatCount = 1;
            r.Event.KeyEvent.wVirtualKeyCode = c == '\r' ? VK_RETURN : VkKeyScanA(c) & 0xFF;
            r.Event.KeyEvent.uChar.UnicodeChar = static_cast<WCHAR>(c);
            r.Event.KeyEvent.bKeyDown = TRUE;
            keys.push_back(r);
            r.Event.KeyEvent.bKeyDown = FALSE;
            keys.push_back(r);
        }
        DWORD written = 0;
        const bool ok = WriteConsoleInputW(in, keys.data(), static_cast<DWORD>(keys.size()), &written) != 0;
        if (!ok)
            fprintf(stderr, "WriteConsoleInputW: %lu\n", GetLastError());
        CloseHandle(in);
        FreeConsole();
        return ok;
    }

    bool ctrl_c()
    {
        FreeConsole();
        if (!AttachConsole(pi.dwProcessId))
            return false;
        SetConsoleCtrlHandler(nullptr, TRUE);   // not to this test program
        // to the console's process group, as the console delivers it
        const bool ok = GenerateConsoleCtrlEvent(CTRL_C_EVENT, pi.dwProcessId) != 0;
        FreeConsole();
        return ok;
    }

    // false if it had to be ended
    bool wait(DWORD limit_ms, DWORD& code)
    {
        const bool ended = WaitForSingleObject(pi.hProcess, limit_ms) == WAIT_OBJECT_0;
        if (!ended)
            TerminateProcess(pi.hProcess, 99);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return ended;
    }
};

TEST_F(console_events, ctrl_c_at_the_prompt_switches_everything_off)
{
    console_child child;
    ASSERT_TRUE(child.start("--print-messages comZendro.dll", "prompt_output")) << GetLastError();
    // typed once it waits for input: before, its console may not be there
    ASSERT_TRUE(wait_for_output(child.output, "karvi> ", 20000));
    EXPECT_TRUE(child.type("vorbereitung\rmotor 1 1\r"));
    // the console waits at its prompt with motor 1 on
    const bool on = wait_for_output(child.output, "motor 1 1 -> Motor 1 Richtung 1", 20000);
    if (on)
        EXPECT_TRUE(child.ctrl_c());
    DWORD code = 0;
    const bool ended = child.wait(30000, code);
    const std::string printed = read_file(child.output);
    ASSERT_TRUE(on) << printed;
    ASSERT_TRUE(ended) << "the console did not end on Ctrl+C at its prompt\n" << printed;
    EXPECT_EQ(code, 0u) << printed;
    expect_switched_off_at_the_end();
    EXPECT_NE(printed.find("allesaus (Strg+C) -> alle Ausg\xC3\xA4nge aus"), std::string::npos) << printed;
}

TEST_F(console_events, started_with_nothing_it_asks_for_the_driver_and_opens_its_prompt)
{
    console_child child;
    ASSERT_TRUE(child.start("", "asked_output")) << GetLastError();
    // Enter alone takes the serial driver; message boxes show for real at a
    // console, so the session stays with commands that show none
    ASSERT_TRUE(wait_for_output(child.output, "Eingabetaste = 1: ", 20000));
    EXPECT_TRUE(child.type("\rmotor 1 1\rschalter 1\rende\r"));
    DWORD code = 0;
    const bool ended = child.wait(30000, code);
    const std::string printed = read_file(child.output);
    ASSERT_TRUE(ended) << printed;
    EXPECT_EQ(code, 0u) << printed;
    EXPECT_NE(printed.find("Welcher Treiber soll geladen werden?"), std::string::npos) << printed;
    EXPECT_NE(printed.find("comZendro.dll geladen; hilfe zeigt die Befehle"), std::string::npos) << printed;
    EXPECT_NE(printed.find("karvi> "), std::string::npos) << printed;
    // no vorbereitung: no port, so no reply, and no frame on the line
    EXPECT_NE(printed.find("motor 1 1 -> Motor 1 Richtung 1; keine Antwort vom Interface"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("schalter 1 -> Eingang 1: keine Antwort vom Interface"), std::string::npos) << printed;
    EXPECT_NE(printed.find("allesaus (Sitzungsende) -> alle Ausg\xC3\xA4nge aus"), std::string::npos) << printed;
}

struct session_run {
    driver_library* driver;
    FILE* input;
};

DWORD WINAPI run(void* p)
{
    auto* s = static_cast<session_run*>(p);
    session_options options;
    options.print_messages = true;
    options.numbered = true;
    options.kind = driver_kind::serial;
    run_session(*s->driver, s->input, options);
    return 0;
}

TEST_F(console_events, a_closed_window_finds_everything_off_before_its_handler_returns)
{
    const std::string script = work_folder() + "close_script.txt";
    write_file(script, script_text);
    install_console_control();
    driver_library driver;
    ASSERT_TRUE(driver.load("comZendro.dll"));
    FILE* input = fopen(script.c_str(), "rb");
    ASSERT_NE(input, nullptr);
    session_run s = {&driver, input};
    HANDLE session = CreateThread(nullptr, 0, run, &s, 0, nullptr);

    const bool running = wait_for_pause_with_motor_1(20000);
    // as Windows calls it, on a thread of its own (this one)
    EXPECT_TRUE(on_console_event(CTRL_CLOSE_EVENT));
    // Windows ends the program here: the box must already be off
    const long outputs_at_return = sim_outputs();
    const bool ended = WaitForSingleObject(session, 30000) == WAIT_OBJECT_0;
    ASSERT_TRUE(running) << "motor 1 and the pause never reached the box";
    EXPECT_EQ(outputs_at_return, 0);
    ASSERT_TRUE(ended) << "the session did not end";
    CloseHandle(session);
    fclose(input);
    EXPECT_TRUE(session_ending());
    EXPECT_STREQ(ending_reason(language::de), "Fenster geschlossen");
    expect_switched_off_at_the_end();
}

}
