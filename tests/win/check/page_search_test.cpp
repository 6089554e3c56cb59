// The Suchen page: the search among an answering, a silent, a missing port
// and one that is no serial port; two answering ports and the teacher's
// choice; ports only among the DOS device names; a port whose open blocks,
// with the window answering meanwhile and a cancel that leaves nothing
// open; a partial reply; a device gone behind its name, under Wine and
// where Wine is not; no port at all; a port that another program (the
// console, with its driver) holds.
#include "check_window_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console_host.h"
#include "import_patch.h"
#include "sim_client.h"
#include "window_question.h"

namespace check_window_testing {
namespace {

TEST_F(check_window_test, search_finds_the_box_among_answering_silent_missing_and_odd_ports)
{
    set_serial_ports({"COM9", "COM8", "COM7", "COM5"});
    /* the line is silent for COM5's two probe frames, then answers COM7 on
       the same line */
    ASSERT_TRUE(sim_fault("silent 2"));
    const std::string t = search();
    for (const char* expected : {
             "COM5: Kein Interface antwortet",
             "COM7: Interface antwortet, auf die Abfrage ohne und auf die mit Erweiterungs-Interface.",
             "COM8: Lässt sich öffnen, aber nicht auf 9600 Baud einstellen",
             "COM9: Diesen Anschluss gibt es nicht",
             "Das Interface hängt an COM7. Auf der Seite „Übernehmen“",
             /* the simulated box has no extension box, and answers both
                frames as a master box does: no claim of one */
             "Ob ein Erweiterungs-Interface angeschlossen ist, zeigt die Suche nicht",
             "Eingänge 9–16",
         })
        EXPECT_NE(t.find(expected), std::string::npos) << expected << "\n" << t;
    EXPECT_EQ(t.find("Erweiterungs-Interface antwortet"), std::string::npos) << t;
    EXPECT_EQ(control_text(id_search_progress), "Fertig: 4 Anschlüsse geprüft.");
    EXPECT_LT(t.find("COM5: Kein"), t.find("COM7: Interface")) << "ports in the order of their numbers";

    /* each probe is the master frame and the master-and-slave frame, with
       every output off */
    std::vector<std::string> frames;
    ASSERT_TRUE(sim_frames(frames));
    EXPECT_EQ(frames, (std::vector<std::string>{"C100", "C20000", "C100", "C20000"}));

    /* the port found goes to the Übernehmen page; the slave setting stays
       the INI's (Slave=1) */
    EXPECT_EQ(control_text(id_apply_port), "COM7");
    select_page(page_apply);
    EXPECT_EQ(control_text(id_apply_port), "COM7");
    EXPECT_FALSE(checked(id_apply_slave));
}

TEST_F(check_window_test, two_answering_ports_are_both_named_and_the_teacher_chooses)
{
    /* COM7 is a second name for the box's line: two ports answer */
    set_serial_ports({"COM7", "COM5"});
    use_port("COM1");
    const std::string t = search();
    EXPECT_NE(t.find("An mehreren Anschlüssen antwortet ein Interface: COM5 und COM7. Wählen Sie oben bei "
                     "„Interface an:“"),
              std::string::npos)
        << t;
    HWND choice = GetDlgItem(window, id_search_choice);
    EXPECT_TRUE(IsWindowEnabled(choice));
    EXPECT_EQ(SendMessageA(choice, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(choice, CB_GETCURSEL, 0, 0), CB_ERR) << "none chosen for the teacher";
    select_page(page_apply);
    EXPECT_EQ(control_text(id_apply_port), "COM1") << "the INI's port until the teacher chooses";
    select_page(page_search);
    choose_found(1);
    EXPECT_EQ(control_text(id_apply_port), "COM7");
    EXPECT_EQ(control_text(id_install_ini), "comZendro.INI für COM7 anlegen");
}

TEST_F(check_window_test, search_takes_the_com_names_that_serialcomm_does_not_list)
{
    /* a virtual COM driver, or a port Wine maps by hand, has a DOS device
       name only */
    set_serial_ports({"COM8"});
    fake_device_names = std::string("C:") + '\0' + "LPT1" + '\0' + "COM5" + '\0' + "com8" + '\0' + "NUL";
    const std::string t = search();
    EXPECT_NE(t.find("  COM5*  COM8\r\n  * nur als Gerätename, nicht in SERIALCOMM"), std::string::npos) << t;
    EXPECT_NE(t.find("COM5: Interface antwortet"), std::string::npos) << t;
    EXPECT_EQ(t.find("LPT1"), std::string::npos) << t;
    EXPECT_EQ(control_text(id_apply_port), "COM5");
}

TEST_F(check_window_test, the_window_answers_while_a_port_opens_and_a_cancel_leaves_nothing_open)
{
    /* it lives on after the test: a worker may still wait at its gate
       when an assertion ends the test early (TearDown opens the gate) */
    blocking = new blocking_port;
    blocking_port& port = *blocking;
    real_create_file = reinterpret_cast<create_file_fn>(
        patch_import(GetModuleHandleA(nullptr), "kernel32.dll", "CreateFileA", reinterpret_cast<void*>(fake_create_file)));
    real_close_handle = reinterpret_cast<close_handle_fn>(
        patch_import(GetModuleHandleA(nullptr), "kernel32.dll", "CloseHandle", reinterpret_cast<void*>(fake_close_handle)));
    ASSERT_NE(real_create_file, nullptr);
    ASSERT_NE(real_close_handle, nullptr);
    set_serial_ports({"COM12", "COM9"});   /* COM12 is not there */
    ASSERT_TRUE(sim_clear());

    select_page(page_search);
    click(id_search_start);   /* returns while COM9's open blocks */
    ASSERT_TRUE(run_until([&] { return port.waiting == 1; }));
    ASSERT_TRUE(run_until([&] { return control_text(id_search_progress) == "Prüfe COM9 (1 von 2) …"; }))
        << control_text(id_search_progress);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, id_search_start)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, id_search_cancel)));

    /* another program asks the window, as Windows does before it greys a
       window out as not answering */
    asking ask{window};
    HANDLE thread = CreateThread(nullptr, 0, ask_the_window, &ask, 0, nullptr);
    ASSERT_TRUE(run_until([&] { return ask.done == 1; }));
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    EXPECT_NE(ask.answered, 0);

    /* the live view waits for the search */
    select_page(page_live);
    click(id_live_connect);
    EXPECT_NE(control_text(id_live_status).find("Die Suche auf der Seite „Suchen“ läuft noch"), std::string::npos);
    select_page(page_search);

    click(id_search_cancel);
    SetEvent(port.gate);   /* now Windows has opened the port */
    ASSERT_TRUE(run_until([&] { return search_ended(); })) << control_text(id_search_progress);
    const std::string t = control_text(id_search_report);
    EXPECT_EQ(control_text(id_search_progress), "Abgebrochen nach 0 von 2 Anschlüssen.");
    EXPECT_NE(t.find("COM9: Abgebrochen, bevor Windows den Anschluss geöffnet hatte; er ist wieder geschlossen."),
              std::string::npos)
        << t;
    EXPECT_EQ(t.find("COM12:"), std::string::npos) << "no port probed after the cancel\n" << t;
    EXPECT_NE(t.find("Bis zum Abbruch hat an keinem Anschluss ein Interface geantwortet."), std::string::npos) << t;
    EnterCriticalSection(&port.lock);
    ASSERT_EQ(port.opened.size(), 1u);
    EXPECT_NE(port.opened[0], INVALID_HANDLE_VALUE);
    const bool closed = std::find(port.closed.begin(), port.closed.end(), port.opened[0]) != port.closed.end();
    LeaveCriticalSection(&port.lock);
    EXPECT_TRUE(closed) << "the port opened after the cancel is closed";
    std::vector<std::string> frames;
    ASSERT_TRUE(sim_frames(frames));
    EXPECT_TRUE(frames.empty()) << "nothing is sent on a port opened after the cancel";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, id_search_start)));

    /* and the next search runs whole */
    ResetEvent(port.gate);
    SetEvent(port.gate);
    const std::string again = search();
    EXPECT_NE(again.find("COM9: Interface antwortet"), std::string::npos) << again;
    EXPECT_NE(again.find("COM12: Diesen Anschluss gibt es nicht"), std::string::npos) << again;
    EXPECT_EQ(control_text(id_apply_port), "COM9");
}

TEST_F(check_window_test, a_partial_reply_is_said_as_seen)
{
    set_serial_ports({"COM5"});
    ASSERT_TRUE(sim_fault("partial 1 0"));   /* one byte of every reply */
    const std::string t = search();
    EXPECT_NE(t.find("COM5: Interface antwortet, aber nicht vollständig auf beide Abfragen (ohne "
                     "Erweiterungs-Interface: 1 von 1 Byte, mit: 1 von 2 Bytes)."),
              std::string::npos)
        << t;
}

// The adapter behind COM5 pulled: Wine still opens the name (its Ports
// entry leads to nothing), and GetCommState fails with error 1.
// Under Wine that is said as the device missing; where ntdll has no
// wine_get_version, as on Windows, error 1 stays a device that is no
// serial port. COM8 (/dev/null, error 6) is no serial port either way.
const char* const device_missing = "COM5: Lässt sich öffnen, aber das Gerät dahinter fehlt: der USB-Seriell-Adapter "
                                   "ist abgezogen";
const char* const no_serial_port = "COM5: Lässt sich öffnen, aber nicht auf 9600 Baud einstellen: kein serieller "
                                   "Anschluss für das Interface.";

TEST_F(check_window_test, a_vanished_device_under_wine_is_said_as_missing)
{
    set_serial_ports({"COM5", "COM8"});
    ASSERT_TRUE(sim_hangup());
    const std::string t = search();
    sim_reset();   /* the line back for the next test */
    EXPECT_NE(t.find(device_missing), std::string::npos) << t;
    EXPECT_NE(t.find("Stecken Sie den Adapter ein und suchen Sie noch einmal."), std::string::npos) << t;
    EXPECT_NE(t.find("COM8: Lässt sich öffnen, aber nicht auf 9600 Baud einstellen"), std::string::npos) << t;
}

decltype(&GetProcAddress) real_get_proc_address;

FARPROC WINAPI without_wine(HMODULE module, LPCSTR name)
{
    if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) && strcmp(name, "wine_get_version") == 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return real_get_proc_address(module, name);
}

TEST_F(check_window_test, where_wine_is_not_error_1_stays_a_device_that_is_no_serial_port)
{
    set_serial_ports({"COM5"});
    /* the check program's code is linked into this program: its imports
       are this program's */
    real_get_proc_address = reinterpret_cast<decltype(&GetProcAddress)>(patch_import(
        GetModuleHandleA(nullptr), "kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(without_wine)));
    ASSERT_NE(real_get_proc_address, nullptr);
    ASSERT_TRUE(sim_hangup());
    const std::string t = search();
    sim_reset();
    patch_import(GetModuleHandleA(nullptr), "kernel32.dll", "GetProcAddress",
                 reinterpret_cast<void*>(real_get_proc_address));
    EXPECT_NE(t.find(no_serial_port), std::string::npos) << t;
    EXPECT_EQ(t.find("das Gerät dahinter fehlt"), std::string::npos) << t;
}

TEST_F(check_window_test, search_with_no_port_says_so)
{
    set_serial_ports({});
    const std::string t = search();
    EXPECT_NE(t.find("  keine. Ist der USB-Seriell-Adapter eingesteckt"), std::string::npos) << t;
    EXPECT_NE(t.find("An keinem Anschluss antwortet ein Interface"), std::string::npos) << t;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, id_search_choice)));
}

/* Wine lets the search open a port that another program holds; the
   port's lock does not, and the search says so as Windows' refusal reads */
TEST_F(check_window_test, a_port_that_another_program_holds_gets_nothing_from_the_search)
{
    use_port("COM5");
    console_host other;
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(other.send("vorbereitung"));
    ASSERT_TRUE(other.wait_for("erfolgreich geladen")) << other.printed();
    ASSERT_TRUE(sim_clear());
    set_serial_ports({"COM5"});
    const std::string t = search();
    EXPECT_NE(t.find("COM5: Zugriff verweigert. Das heißt eins von zweien: ein anderes Programm hält den "
                     "Anschluss offen"),
              std::string::npos)
        << t;
    /* another program has the port: no word of the Linux user's rights */
    EXPECT_EQ(t.find("dialout"), std::string::npos) << t;
    std::vector<std::string> frames;
    ASSERT_TRUE(sim_frames(frames));
    EXPECT_TRUE(frames.empty()) << "no frame from the search: " << frames.size();
    EXPECT_TRUE(other.end()) << other.printed();
}

}
}
