/*
 * The wizard's page „Anschluss“ driven by its messages, against the rig's
 * simulated box (COM5, and COM7 as a second name for its line): one box
 * found and chosen, two answering ports with none chosen, none answering,
 * a search cancelled while the helper hangs in it, typed ports refused
 * and taken; the choice written to comZendro.INI by the part with
 * administrator rights; and the check program the finish page starts,
 * on its live view or its search, for each ending.
 *
 * The test holds the lock of COM6, the simulator's control channel, as a
 * program holding the port would: so no search of the setup or the check
 * program sends its frames into the control channel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <windows.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include "host_setup.h"
#include "program_folder.h"
#include "sim_client.h"
#include "whole_file.h"
#include "wizard_drive.h"
#include "window_question.h"

namespace {

const std::string folder = "C:\\Schule\\Karvi Treiber";
const char found_one[] = "Das Interface antwortet an COM5. Dieser Anschluss ist gew\xE4hlt.";
const char found_two[] = "Ein Interface antwortet an mehreren Anschl\xFCssen: COM5 COM7.";
const char found_none[] = "An keinem Anschluss antwortet ein Interface.";

std::string read_log()
{
    return read_whole_file("C:\\ProgramData\\Karvi-Treiber\\setup.log");
}

bool wait_for(const std::function<bool()>& done, int milliseconds = 30000)
{
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (done())
            return true;
        Sleep(20);
    }
    return done();
}

struct titled {
    std::string title;
    HWND found;
};

BOOL CALLBACK take_titled(HWND window, LPARAM data)
{
    titled* s = reinterpret_cast<titled*>(data);
    if (IsWindowVisible(window) && wizard::text_of(window) == s->title) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

class port_page_test : public testing::Test {
protected:
    wizard w;
    HANDLE control_lock = nullptr;
    HWND page = nullptr;

    void SetUp() override
    {
        control_lock = CreateMutexA(nullptr, FALSE, "Local\\comZendro.COM6");
        ASSERT_TRUE(sim_open("COM6"));
        CreateDirectoryA("C:\\Schule", nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        set_driver_directory(folder.c_str());
    }
    void TearDown() override
    {
        w.end();
        sim_close();
        CloseHandle(control_lock);
        SetEnvironmentVariableA("KARVI_SETUP_UEBERGABE", nullptr);
    }

    /* welcome, licence, components, target folder: then the page */
    void open_port_page()
    {
        ASSERT_TRUE(w.start(program_file(SETUP_NEW), ""));
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(w.next());
        /* the tick is made after the buttons, the list, the choices and
           the field: with it there, the page is whole */
        ASSERT_TRUE(w.wait_for_text("das zeigt die Suche nicht")) << w.page_texts();
        page = w.page();
        ASSERT_TRUE(page && control("das zeigt die Suche nicht")) << w.page_texts();
    }
    HWND control(const char* text) const { return wizard::find_text(page, text); }
    HWND field() const { return FindWindowExA(page, nullptr, "Edit", nullptr); }
    HWND list() const { return FindWindowExA(page, nullptr, "ListBox", nullptr); }
    bool next_enabled() const { return IsWindowEnabled(GetDlgItem(w.window, 1)) != 0; }
    bool back_enabled() const { return IsWindowEnabled(GetDlgItem(w.window, 3)) != 0; }
    bool checked(const char* text) const
    {
        return SendMessageA(control(text), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    void click(const char* text)
    {
        /* the page may still be making its controls, or the helper's
           answer still on its way, on a busy machine */
        wait_for([&] { return control(text) != nullptr; });
        const HWND button = control(text);
        ASSERT_TRUE(button) << text << "\n" << w.page_texts();
        DWORD_PTR result = 0;
        SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_NORMAL, 10000, &result);
    }
    void type(const std::string& text)
    {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(field(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, 10000,
                            &result);
    }
    /* a control's own text (GetWindowText reads another program's edit
       field's caption, not its text) */
    static std::string text_in(HWND window)
    {
        wchar_t wide[1024] = {};
        DWORD_PTR n = 0;
        SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(wide), SMTO_NORMAL, 10000, &n);
        return in_1252(wide);
    }
    static std::string in_1252(const wchar_t* wide)
    {
        char text[2048] = {};
        WideCharToMultiByte(1252, 0, wide, -1, text, sizeof text, nullptr, nullptr);
        return text;
    }
    std::string field_text() const { return text_in(field()); }
    std::string list_line(int i) const
    {
        wchar_t wide[1024] = {};
        if (SendMessageW(list(), LB_GETTEXTLEN, i, 0) < 1024)
            SendMessageW(list(), LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide));
        return in_1252(wide);
    }
    std::string list_text() const
    {
        std::string all;
        const int n = static_cast<int>(SendMessageW(list(), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            all += list_line(i) + "\n";
        return all;
    }
    /* searches and waits for the summary */
    bool search_for(const char* summary)
    {
        click("Interface suchen");
        return wait_for([&] { return control(summary) && next_enabled() == (summary != found_two); });
    }
    /* from the page on: the install, the finish page; its text. The
       install's end is waited for by its words: „Weiter“ can still look
       enabled the moment the install's page appears */
    std::string install_to_finish()
    {
        if (!w.next())   // „Anschluss“: the installation (the practice box's page is left out)
            return "the page did not end";
        if (!wait_for([&] { return wizard::find_text(w.window, "erfolgreich abgeschlossen") != nullptr; }, 90000))
            return "the installation did not end: " + w.page_texts();
        if (!w.next())
            return "no finish page";
        if (!w.wait_for_text("Interface-Pr\xFC" "fung jetzt starten"))
            return "no finish page: " + w.page_texts();
        return w.page_texts();
    }
    /* „Fertig stellen“ with the check program ticked: the tab it opens on */
    int check_program_page()
    {
        if (!w.next() || !w.ended(20000))
            return -1;
        const HWND check = wait_for_window("Interface-Pr\xFC" "fung");
        if (!check)
            return -2;
        const HWND tabs = FindWindowExA(check, nullptr, WC_TABCONTROLA, nullptr);
        const int tab = tabs ? static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0)) : -3;
        PostMessageA(check, WM_CLOSE, 0, 0);
        return tab;
    }
    static HWND wait_for_window(const std::string& title)
    {
        titled s = {title, nullptr};
        wait_for([&] {
            EnumWindows(take_titled, reinterpret_cast<LPARAM>(&s));
            return s.found != nullptr;
        });
        return s.found;
    }
};

const int tab_search = 1, tab_live = 3;

std::string ini_of(const std::string& dir) { return read_whole_file(dir + "\\comZendro.INI"); }

TEST_F(port_page_test, one_answering_box_is_chosen_and_the_elevated_part_writes_it_and_the_check_program_goes_live)
{
    /* COM7 leads to a second box that stays silent: only COM5 answers */
    ASSERT_TRUE(sim_second_up());
    ASSERT_TRUE(sim_command("second fault silent 0", nullptr, 0));
    SetEnvironmentVariableA("KARVI_SETUP_UEBERGABE", "1");   // Wine is administrator: take the elevated path
    open_port_page();
    EXPECT_TRUE(checked("Sp\xE4ter einstellen")) << "no INI: the sample's port until one is chosen";
    EXPECT_FALSE(checked("Erweiterungs-Interface")) << "no INI: no extension box";
    ASSERT_TRUE(search_for(found_one)) << w.page_texts();
    EXPECT_EQ(field_text(), "COM5");
    EXPECT_TRUE(checked("Anschluss:"));
    const std::string lines = list_text();
    EXPECT_NE(lines.find("COM5: Interface antwortet"), std::string::npos) << lines;
    EXPECT_NE(lines.find("COM7: Kein Interface antwortet"), std::string::npos) << lines;
    EXPECT_NE(lines.find("COM6: "), std::string::npos) << "a port another program holds is named: " << lines;
    click("Erweiterungs-Interface");
    const std::string finish = install_to_finish();
    EXPECT_NE(finish.find("comZendro.INI nennt jetzt COM5, und dort hat das Interface bei der Suche geantwortet."),
              std::string::npos)
        << finish << read_log();
    const std::string ini = ini_of(folder);
    EXPECT_NE(ini.find("Name=COM5\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Slave=2\r\n"), std::string::npos) << ini;
    const std::string log = read_log();
    const size_t handed = log.find("Mit Administratorrechten weiter: /S /ERHOEHT /PORT=COM5 /SLAVE=2");
    EXPECT_NE(handed, std::string::npos) << log;
    EXPECT_LT(handed, log.find("/D=" + folder, handed)) << "the choice before /D=";
    EXPECT_EQ(check_program_page(), tab_live);
}

TEST_F(port_page_test, two_answering_ports_leave_the_choice_to_the_teacher)
{
    write_ini(folder.c_str(), "[Port]\r\nName=COM5\r\n\r\n[Konfiguration]\r\nSlave=2\r\n");
    const std::string before = ini_of(folder);
    open_port_page();
    EXPECT_TRUE(checked("Nicht \xE4ndern: comZendro.INI nennt COM5"));
    EXPECT_TRUE(checked("Erweiterungs-Interface")) << "the INI's Slave=2";
    ASSERT_TRUE(search_for(found_two)) << w.page_texts();
    EXPECT_EQ(field_text(), "") << "none chosen";
    EXPECT_TRUE(checked("Anschluss:"));
    EXPECT_FALSE(next_enabled()) << "until the teacher chooses";
    EXPECT_TRUE(control("Geben Sie den Anschluss ein")) << w.page_texts();

    /* a line of the list puts its port into the field */
    SendMessageA(list(), LB_SETCURSEL, 1, 0);
    const std::string line = list_line(1);
    const std::string port = line.substr(0, line.find(':'));
    DWORD_PTR result = 0;
    SendMessageTimeoutA(page, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list()), LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(list()), SMTO_NORMAL, 10000, &result);
    EXPECT_TRUE(wait_for([&] { return field_text() == port && next_enabled(); }))
        << port << "\n" << w.page_texts();

    /* „Nicht ändern“ again: the INI's COM5 answered, so the check program
       goes live, and the file stays byte for byte */
    click("Nicht \xE4ndern");
    EXPECT_TRUE(wait_for([&] { return next_enabled(); }));
    const std::string finish = install_to_finish();
    EXPECT_NE(finish.find("comZendro.INI blieb, wie sie war: sie nennt COM5, und dort hat das Interface"),
              std::string::npos)
        << finish;
    EXPECT_EQ(ini_of(folder), before);
    EXPECT_EQ(check_program_page(), tab_live);
}

TEST_F(port_page_test, no_answering_box_keeps_the_ini_and_the_check_program_searches)
{
    write_ini(folder.c_str(), "[Port]\r\nName=COM3\r\n\r\n[Konfiguration]\r\nSlave=1\r\n");
    const std::string before = ini_of(folder);
    ASSERT_TRUE(sim_fault("silent 0"));   // COM7 is the same line: silent too
    open_port_page();
    ASSERT_TRUE(search_for(found_none)) << w.page_texts();
    EXPECT_TRUE(checked("Nicht \xE4ndern: comZendro.INI nennt COM3")) << "the choice stays";
    EXPECT_NE(list_text().find("COM5: Kein Interface antwortet"), std::string::npos) << list_text();
    const std::string finish = install_to_finish();
    EXPECT_NE(finish.find("comZendro.INI blieb, wie sie war: sie nennt COM3; dort hat bei der Suche kein "
                          "Interface geantwortet."),
              std::string::npos)
        << finish;
    EXPECT_NE(finish.find("Die Interface-Pr\xFC" "fung sucht jetzt"), std::string::npos) << finish;
    EXPECT_EQ(ini_of(folder), before);
    EXPECT_EQ(check_program_page(), tab_search);
}

/* the helper of the page's search, once it is there */
DWORD helper_process(DWORD parent)
{
    DWORD found = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && lstrcmpiA(entry.szExeFile, "karvi_setup_hilfe.exe") == 0)
            found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

void suspend_threads(DWORD process)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == process)
            if (HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
                SuspendThread(thread);
                CloseHandle(thread);
            }
    CloseHandle(snapshot);
}

// The helper held still mid-search, as a Bluetooth port's open holds it
// for seconds: the page answers, „Weiter“ and „Zurück“ wait, and „Suche
// abbrechen“ ends the helper
TEST_F(port_page_test, a_search_that_hangs_leaves_the_page_answering_and_abbrechen_ends_it)
{
    ASSERT_TRUE(sim_fault("silent 0"));   // a search that does end finds nothing and chooses nothing
    open_port_page();
    HANDLE helper = nullptr;
    /* the search is short: caught in the act at one of a few tries */
    for (int attempt = 0; attempt < 8 && !helper; ++attempt) {
        ASSERT_TRUE(wait_for([&] { return IsWindowEnabled(control("Interface suchen")) != 0; }));
        click("Interface suchen");
        DWORD id = 0;
        wait_for([&] { return (id = helper_process(w.process.dwProcessId)) != 0 || next_enabled(); }, 10000);
        if (!id)
            continue;
        suspend_threads(id);
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id);
        if (process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT)
            helper = process;
        else if (process)
            CloseHandle(process);
    }
    ASSERT_TRUE(helper) << "the helper was never caught searching";
    Sleep(500);   // the page's timer has run a few times meanwhile
    EXPECT_FALSE(next_enabled());
    EXPECT_FALSE(back_enabled());
    EXPECT_TRUE(control("W\xE4hrend der Suche geht es nicht weiter")) << w.page_texts();

    asking ask{w.window};
    HANDLE thread = CreateThread(nullptr, 0, ask_the_window, &ask, 0, nullptr);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    EXPECT_NE(ask.answered, 0) << "the wizard answers while the search hangs";

    click("Suche abbrechen");
    EXPECT_EQ(WaitForSingleObject(helper, 10000), WAIT_OBJECT_0) << "the helper is ended";
    CloseHandle(helper);
    EXPECT_TRUE(wait_for([&] { return control("Abgebrochen. Bis dahin") != nullptr && next_enabled(); }))
        << w.page_texts();
    EXPECT_TRUE(back_enabled());
    EXPECT_TRUE(checked("Sp\xE4ter einstellen")) << "nothing chosen by a cancelled search";
    EXPECT_EQ(field_text(), "");
}

// typed ports by the rule of /PORT=: refused with the reason and
// „Weiter“ off, until one passes; "com7" is written COM7 and, with no
// search behind it, the check program searches
TEST_F(port_page_test, a_typed_port_is_checked_on_the_page_and_written_as_the_driver_reads_it)
{
    open_port_page();
    click("Anschluss:");
    for (const char* refused : {"COM5 /D=C:\\Windows", "LPT1", "COM0"}) {
        type(refused);
        const std::string reason = std::string("\x84") + refused + "\x93 ist kein COM-Anschluss.";
        EXPECT_TRUE(wait_for([&] { return control(reason.c_str()) != nullptr; }))
            << refused << "\n" << w.page_texts();
        EXPECT_FALSE(next_enabled()) << refused;
    }
    type("com7");
    EXPECT_TRUE(wait_for([&] { return next_enabled(); })) << w.page_texts();
    EXPECT_FALSE(control("ist kein COM-Anschluss")) << "the reason goes with the refusal";
    const std::string finish = install_to_finish();
    EXPECT_NE(finish.find("comZendro.INI nennt jetzt COM7."), std::string::npos) << finish;
    const std::string ini = ini_of(folder);
    EXPECT_NE(ini.find("Name=COM7\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Slave=1\r\n"), std::string::npos) << "the sample's, untouched" << ini;
    EXPECT_EQ(ini.find("/D="), std::string::npos) << ini;
    EXPECT_EQ(check_program_page(), tab_search);
}

}
