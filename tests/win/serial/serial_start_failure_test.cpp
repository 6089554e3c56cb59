// A vorbereitung that ends without a link says why, in one message box of
// the host's kind with three lines byte for byte: for each way a start
// fails (no such port, a port refused, held by another program's lock, an
// open or a set-up call failing, a silent box, no port in the settings),
// with the settings file as the profile reader was given it (missing, a
// folder, the Windows folder, a long or odd LOGOTreiber), also for a lost
// link that cannot be reopened and a failed open while an earlier port
// stays held.
#include "serial_fixture.h"

#include <functional>

#include "console_host.h"
#include "import_patch.h"
#include "port.h"

namespace {

const std::vector<watched_open>& opens = port_opens();
const std::string usual_ini = std::string(test_driver_directory) + "\\comZendro.INI";

const std::string absent = " gibt es nicht. Ist der USB-Seriell-Adapter eingesteckt?";
const std::string in_use = " wird schon benutzt, vielleicht von einem zweiten Karvi-Fenster.";
const std::string dialout = " darf nicht ge\xF6" "ffnet werden: geh\xF6rt der Linux-Benutzer zur Gruppe dialout?";

bool wine_under_us()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

/* the driver's view of ntdll without Wine's export */
FARPROC WINAPI no_wine_version(HMODULE module, LPCSTR name)
{
    if (HIWORD(name) != 0 && strcmp(name, "wine_get_version") == 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return GetProcAddress(module, name);
}

HANDLE WINAPI open_fails_87(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
}

std::string windows_folder()
{
    char folder[MAX_PATH] = "";
    GetWindowsDirectoryA(folder, sizeof folder);
    return folder;
}

class start_failure_test : public serial_test {
protected:
    console_host other_program;

    /* a fresh driver on the usual arrangement, as each case starts */
    void fresh()
    {
        other_program.kill();
        drv.unload();
        ASSERT_TRUE(sim_reset());
        use_port("COM5", "1");
        port_watch_reset();
        load_driver();
        boxes.messages.clear();
    }

    void name_port(const std::string& name)
    {
        write_ini(test_driver_directory, "[Port]\r\nName=" + name + "\r\n");
    }
};

struct failure_case {
    const char* what;
    std::function<void()> arrange;
    std::function<std::string()> expected;
    std::function<void()> after = [] {};   /* what else the failure left */
};

TEST_F(start_failure_test, each_failed_start_says_why_and_where_the_settings_came_from)
{
    ASSERT_TRUE(wine_under_us()) << "the rig runs under Wine";
    /* what the rig's device that is no serial port fails with at its set-up */
    port_open_report com8 = {port_opened, 0};
    port_close(port_open("COM8", &com8));
    ASSERT_EQ(com8.step, port_not_set_up);

    const std::string long_directory = "C:\\" + std::string(3000, 'd');
    const failure_case cases[] = {
        {"a port that does not exist", [&] { name_port("COM9"); },
         [] { return failure_message("COM9" + absent); }},
        {"an open refused with error 5, under Wine", [&] { hold_port("COM5"); },
         [] { return failure_message("COM5" + dialout); }},
        {"an open refused with error 5, wine_get_version hidden",
         [&] {
             hold_port("COM5");
             ASSERT_TRUE(patch_import(drv.module, "KERNEL32.dll", "GetProcAddress",
                                      reinterpret_cast<void*>(no_wine_version)));
         },
         [] { return failure_message("COM5" + in_use); }},
        {"a port whose lock another program holds",
         [&] {
             ASSERT_TRUE(other_program.start());
             ASSERT_TRUE(other_program.send("vorbereitung"));
             ASSERT_TRUE(other_program.wait_for("erfolgreich geladen")) << other_program.printed();
         },
         [] { return failure_message("COM5" + in_use); },
         [&] {
             EXPECT_TRUE(opens.empty()) << "nothing opened";
             ASSERT_EQ(port_locks().size(), 1u);
             EXPECT_EQ(port_locks()[0].error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
             EXPECT_NE(port_locks()[0].close_order, 0u) << "its handle closed again";
             EXPECT_EQ(frames(), std::vector<std::string>{"C100"}) << "only the other program's probe";
         }},
        {"another error of the open",
         [&] {
             ASSERT_TRUE(patch_import(drv.module, "KERNEL32.dll", "CreateFileA",
                                      reinterpret_cast<void*>(open_fails_87)));
         },
         [] { return failure_message("COM5 l\xE4sst sich nicht \xF6" "ffnen (Fehler 87)."); }},
        {"a set-up call failing", [&] { name_port("COM8"); },
         [&] {
             return failure_message("COM8 l\xE4sst sich nicht als serieller Anschluss einstellen (Fehler " +
                                    std::to_string(com8.error) + ").");
         }},
        {"a silent box", [&] { ASSERT_TRUE(sim_fault("silent 1")); },
         [] { return no_reply_message(); }},
        {"an empty Name=", [&] { name_port(""); },
         [] { return failure_message("In den Einstellungen steht kein Anschluss."); },
         [] {
             EXPECT_TRUE(opens.empty());
             EXPECT_TRUE(port_locks().empty()) << "no lock made";
         }},
        {"LOGOTreiber naming a folder without the INI",
         [&] {
             CreateDirectoryA("C:\\karvi_leer", nullptr);
             set_driver_directory("C:\\karvi_leer");
         },
         [] { return failure_message("COM1" + absent, "C:\\karvi_leer\\comZendro.INI (Datei fehlt)"); }},
        {"a folder named comZendro.INI",
         [&] {
             CreateDirectoryA("C:\\karvi_ordner", nullptr);
             CreateDirectoryA("C:\\karvi_ordner\\comZendro.INI", nullptr);
             set_driver_directory("C:\\karvi_ordner");
         },
         [] { return failure_message("COM1" + absent, "C:\\karvi_ordner\\comZendro.INI (Datei fehlt)"); }},
        {"no Software\\KARVI\\Allgemein key", [&] { delete_driver_key(); },
         [] { return failure_message("COM1" + absent, windows_folder() + "\\comZendro.INI (Datei fehlt)"); }},
        {"a lost link whose adapter is still out",
         [&] {
             prepare();
             ASSERT_TRUE(sim_hangup());
             EXPECT_EQ(drv.allesaus(), 131071);
         },
         /* a pulled USB-serial adapter's name is gone on Windows (error 2,
            "gibt es nicht"); Wine keeps the name of a pulled pty, which opens
            and then fails its set-up with error 1 */
         [] { return failure_message("COM5 l\xE4sst sich nicht als serieller Anschluss einstellen (Fehler 1)."); }},
        {"a failed open while an earlier port stays held",
         [&] {
             prepare();
             name_port("COM9");
         },
         [] { return failure_message("COM9" + absent); },
         [&] {
             sim_clear();
             EXPECT_EQ(drv.allesaus(), 0) << "the earlier port still held and answering";
             EXPECT_EQ(frames(), std::vector<std::string>{"C100"});
         }},
        {"a 3000-character LOGOTreiber", [&] { set_driver_directory(long_directory.c_str()); },
         [&] { return failure_message("COM1" + absent, long_directory.substr(0, 1000) + "... (Datei fehlt)"); }},
        {"a LOGOTreiber holding %s%n", [&] { set_driver_directory("C:\\karvi_%s%n"); },
         [] { return failure_message("COM1" + absent, "C:\\karvi_%s%n\\comZendro.INI (Datei fehlt)"); }},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.arrange();
        if (HasFatalFailure())
            return;
        boxes.messages.clear();
        drv.vorbereitung();
        ASSERT_EQ(boxes.messages.size(), 1u) << describe_messages();
        const caught_message& m = boxes.messages[0];
        EXPECT_EQ(m.text, c.expected());
        EXPECT_EQ(m.caption, "Karvi 2.0");
        EXPECT_TRUE(m.ok_only && !m.has_owner && !m.has_icon) << "the host's kind of box";
        c.after();
    }
}

}
