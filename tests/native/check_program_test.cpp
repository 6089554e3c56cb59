// The check program's own pure parts: the options carried over a restart
// and the folder handed over with them, the USB page's verdict. (The settings' explanation, the INI file and the
// port search's wording are the tools' shared floor: tools_shared_test.cpp.)
// Compiled from UTF-8 into code page 1252, as the program is.
#include <gtest/gtest.h>

#include <vector>

#include "handed_folder.h"
#include "start_options.h"
#include "usb_verdict.h"

namespace {

TEST(check_start, options_carried_over_a_restart)
{
    struct line {
        const char* command_line;
        bool restarted;
        std::string port;
        int slave;
        std::vector<std::string> found;
    };
    const line cases[] = {
        {"", false, "", 0, {}},
        {"/seite:live", false, "", 0, {}},
        {"/seite:uebernehmen /neustart /anschluss:COM7 /slave:2 /gefunden:COM5,COM7", true, "COM7", 2, {"COM5", "COM7"}},
        {"/neustart /anschluss: /slave:1", true, "", 1, {}},
        {"/neustart /slave:3 /gefunden:,COM5,", true, "", 0, {"COM5"}},
        /* nothing but letters and digits reaches the restarted program */
        {"/neustart /anschluss:COM5&calc /gefunden:COM\"1,C:\\x", true, "COM5calc", 0, {"COM1", "Cx"}},
    };
    for (const auto& c : cases) {
        const start_options o = parse_start_options(c.command_line);
        EXPECT_EQ(o.restarted, c.restarted) << c.command_line;
        EXPECT_EQ(o.port, c.port) << c.command_line;
        EXPECT_EQ(o.slave, c.slave) << c.command_line;
        EXPECT_EQ(o.found, c.found) << c.command_line;
    }
    const std::string args = restart_arguments("com5", 2, {"COM5", "COM7"});
    EXPECT_EQ(args, "/neustart /anschluss:com5 /slave:2 /gefunden:COM5,COM7");
    const start_options back = parse_start_options(("/seite:uebernehmen " + args).c_str());
    EXPECT_TRUE(back.restarted && back.has_port);
    EXPECT_EQ(back.port, "com5");
    EXPECT_EQ(back.slave, 2);
    EXPECT_EQ(back.found, (std::vector<std::string>{"COM5", "COM7"}));
    EXPECT_EQ(restart_arguments("", 1, {}), "/neustart /anschluss: /slave:1");
}

/* what the first program hands over comes back whole from the restarted
   program's command line, as Windows builds it: the program's name, then
   the parameters */
TEST(check_start, the_folder_goes_over_a_restart_in_quotes_and_comes_back_whole)
{
    struct handed {
        std::wstring folder;
        std::wstring argument;   /* as it stands on the command line */
        std::wstring back;       /* as the restarted program reads it */
        folder_verdict verdict = folder_ok;
    };
    const handed cases[] = {
        {L"C:\\Program Files (x86)\\Karvi\\Treiber", L"/ordner:\"C:\\Program Files (x86)\\Karvi\\Treiber\"",
         L"C:\\Program Files (x86)\\Karvi\\Treiber"},
        /* a trailing backslash would make the closing quote part of the
           folder for most readers of a command line */
        {L"C:\\Karvi\\", L"/ordner:\"C:\\Karvi\"", L"C:\\Karvi"},
        {L"C:\\", L"/ordner:\"C:\"", L"C:"},
        {L"\\\\schulserver\\lehrer\\Müller\\Karvi", L"/ordner:\"\\\\schulserver\\lehrer\\Müller\\Karvi\"",
         L"\\\\schulserver\\lehrer\\Müller\\Karvi"},
        /* letters outside code page 1252 survive the wide command line */
        {L"D:\\\u0141\u00f3d\u017a \u0417\u0430\u043d", L"/ordner:\"D:\\\u0141\u00f3d\u017a \u0417\u0430\u043d\"",
         L"D:\\\u0141\u00f3d\u017a \u0417\u0430\u043d"},
        /* option words inside the folder stay the folder (which no folder
           can be called) */
        {L"C:\\x /anschluss:LPT1 /seite:installieren /ordner:C:\\y", L"",
         L"C:\\x /anschluss:LPT1 /seite:installieren /ordner:C:\\y", folder_bad_character},
    };
    for (const auto& c : cases) {
        const std::wstring parameters = restart_parameters("uebernehmen", "COM7", 2, {"COM5", "COM7"}, c.folder);
        if (!c.argument.empty()) {
            EXPECT_EQ(parameters, L"/seite:uebernehmen /neustart /anschluss:COM7 /slave:2 /gefunden:COM5,COM7 " +
                                      c.argument);
        }
        const std::wstring line = L"\"C:\\Program Files\\Karvi\\interface_pruefung.exe\" " + parameters;
        const folder_option o = parse_folder_option(command_arguments(line));
        EXPECT_EQ(o.count, 1);
        EXPECT_FALSE(o.stray_quote);
        EXPECT_EQ(o.value, c.back);
        EXPECT_EQ(judge_folder_option(o), c.verdict);
        /* the other options, read from the narrow command line, are those handed over */
        std::string narrow;
        for (wchar_t ch : parameters)
            narrow += ch < 0x80 ? static_cast<char>(ch) : '?';
        const start_options options = parse_start_options(narrow.c_str());
        EXPECT_EQ(options.port, "COM7");
        EXPECT_EQ(options.slave, 2);
        EXPECT_EQ(options.found, (std::vector<std::string>{"COM5", "COM7"}));
    }
    /* none where the first program knows no folder */
    EXPECT_EQ(restart_parameters("uebernehmen", "", 1, {}, L""), L"/seite:uebernehmen /neustart /anschluss: /slave:1");
    EXPECT_EQ(parse_folder_option(L"/seite:uebernehmen /neustart").count, 0);
    EXPECT_EQ(command_words("/seite:live \"a b\" c\t d"),
              (std::vector<std::string>{"/seite:live", "\"a b\"", "c", "d"}));
}

TEST(check_start, what_the_restarted_program_refuses_of_a_folder)
{
    struct line {
        const wchar_t* arguments;   /* after the program's name */
        folder_verdict verdict;
    };
    const line cases[] = {
        {L"/ordner:\"C:\\Karvi\\Treiber\"", folder_ok},
        {L"/ordner:C:\\Karvi", folder_ok},
        {L"/ordner:\"\\\\server\\freigabe\"", folder_ok},
        {L"/ordner:\"H:\\Karvi\\..\\..\\Windows\"", folder_with_dots},
        {L"/ordner:\"C:\\Karvi\\..\"", folder_with_dots},
        {L"/ordner:\"C:\\Karvi\\. .\\System32\"", folder_with_dots},
        {L"/ordner:\"C:\\.\\Karvi\"", folder_with_dots},
        {L"/ordner:\"C:\\Kar\"vi\"", folder_with_quote},
        {L"/ordner:\"C:\\Karvi\"x\" /slave:2", folder_with_quote},
        {L"/ordner:C:\\Kar\"vi", folder_with_quote},
        {L"/ordner:\"C:\\Karvi", folder_with_quote},
        {L"/ordner:\"Karvi\\Treiber\"", folder_not_absolute},
        {L"/ordner:\"\\Karvi\"", folder_not_absolute},
        {L"/ordner:\"C:Karvi\"", folder_not_absolute},
        {L"/ordner:\"\\\\server\"", folder_not_absolute},
        {L"/ordner:\"\\\\server\\\\x\"", folder_not_absolute},
        {L"/ordner:\"\\\\.\\COM1\"", folder_not_absolute},
        {L"/ordner:\"\\\\?\\C:\\Karvi\"", folder_bad_character},
        {L"/ordner:\"C:\\Karvi:versteckt\"", folder_bad_character},
        {L"/ordner:\"C:/Karvi\"", folder_bad_character},
        {L"/ordner:\"C:\\Kar*\"", folder_bad_character},
        {L"/ordner:\"C:\\Kar\tvi\"", folder_bad_character},
        {L"/ordner:", folder_not_given},
        {L"/ordner:\"\"", folder_not_given},
        {L"/ordner:\"\\\"", folder_not_given},
        {L"/ordner:\"C:\\a\" /ordner:\"C:\\a\"", folder_given_twice},
        {L"/ordner:\"C:\\a\" /ordner:", folder_given_twice},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judge_folder_option(parse_folder_option(c.arguments)), c.verdict) << c.arguments;

    EXPECT_EQ(judge_folder_text(L"C:\\" + std::wstring(230, L'a')), folder_ok);
    EXPECT_EQ(judge_folder_text(L"C:\\" + std::wstring(243, L'a')), folder_too_long);
    EXPECT_EQ(folder_root(L"C:\\Karvi\\Treiber"), L"C:\\");
    EXPECT_EQ(folder_root(L"C:"), L"C:\\");
    EXPECT_EQ(folder_root(L"\\\\server\\freigabe\\Karvi"), L"\\\\server\\freigabe\\");
    EXPECT_EQ(folder_root(L"Karvi"), L"");
    EXPECT_EQ(command_arguments(L"\"C:\\Program Files\\p.exe\"  /ordner:x"), L"/ordner:x");
    EXPECT_EQ(command_arguments(L"p.exe /ordner:x"), L"/ordner:x");
    EXPECT_EQ(command_arguments(L"\"C:\\p.exe\""), L"");
}

TEST(check_start, a_folder_refused_is_named_with_what_to_do)
{
    const std::string drive = folder_refusal_text(folder_drive_not_seen, "H:\\Karvi", "H:\\");
    EXPECT_NE(drive.find("„H:\\Karvi“"), std::string::npos) << drive;
    EXPECT_NE(drive.find("Laufwerk H: ist nur in der Anmeldung des Windows-Benutzers verbunden"), std::string::npos)
        << drive;
    EXPECT_NE(drive.find("Tragen Sie in LOGOTreiber den Ordner als Netzwerkpfad ein"), std::string::npos) << drive;
    const std::string share = folder_refusal_text(folder_share_not_seen, "\\\\srv\\lehrer\\Karvi", "\\\\srv\\lehrer\\");
    EXPECT_NE(share.find("erreicht die Freigabe \\\\srv\\lehrer nicht"), std::string::npos) << share;
    for (int v = folder_not_given; v <= folder_not_code_page; ++v)
        EXPECT_FALSE(folder_refusal_text(static_cast<folder_verdict>(v), "C:\\x", "C:\\").empty()) << v;
    EXPECT_TRUE(folder_refusal_text(folder_ok, "C:\\x", "C:\\").empty());
}
}

namespace {

TEST(check_usb, verdict_on_the_copies_along_the_hosts_search_order)
{
    auto copy = [](const char* folder, pe_kind kind, bool practice = false) {
        vendor_copy c;
        c.folder = folder;
        c.present = true;
        c.kind = kind;
        c.practice = practice;
        return c;
    };
    vendor_copy none;
    const std::string host = "C:\\Karvi", syswow = "C:\\windows\\SysWOW64";
    struct verdict {
        const char* what;
        std::vector<vendor_copy> copies;
        std::string host_folder;
        int taken;
        const char* expected;
    };
    const verdict cases[] = {
        {"nowhere", {none, none, none}, host, -1, "Karvi findet Zendro40.DLL nicht: usbZendro40.dll lädt dann gar nicht."},
        {"32-bit in the host's folder", {copy("C:\\Karvi", pe_dll_i386), none}, host, 0,
         "Karvi findet Zendro40.DLL: C:\\Karvi\\Zendro40.DLL."},
        {"the practice box", {copy("C:\\Karvi", pe_dll_i386, true)}, host, 0, "Karvi lädt die Übungsbox"},
        {"64-bit in the host's folder",
         {copy("C:\\Karvi", pe_dll_64bit), copy("C:\\windows\\SysWOW64", pe_dll_i386)}, host, 0,
         "Karvi kann usbZendro40.dll nicht laden: die erste Zendro40.DLL, auf die Windows für Karvi stößt, "
         "C:\\Karvi\\Zendro40.DLL, ist eine 64-Bit-DLL, und Karvi ist ein 32-Bit-Programm. Ersetzen Sie diese Datei "
         "durch die 32-Bit-Zendro40.DLL des USB-Interfaces.\r\n"},
        {"64-bit in SysWOW64, the host's folder known", {none, copy("C:\\windows\\SysWOW64", pe_dll_64bit)}, host, 1,
         "C:\\windows\\SysWOW64\\Zendro40.DLL, ist eine 64-Bit-DLL, und Karvi ist ein 32-Bit-Programm. Ersetzen Sie "
         "diese Datei durch die 32-Bit-Zendro40.DLL des USB-Interfaces, oder legen Sie die 32-Bit-Zendro40.DLL in den "
         "Programmordner von Karvi (C:\\Karvi): dort sucht Windows zuerst."},
        {"64-bit in SysWOW64, the host's folder unknown", {copy("C:\\windows\\SysWOW64", pe_dll_64bit)}, "", 0,
         "durch die 32-Bit-Zendro40.DLL des USB-Interfaces.\r\n"},
        {"not a DLL", {copy("C:\\Karvi", pe_not_a_dll)}, host, 0, "C:\\Karvi\\Zendro40.DLL, ist keine DLL."},
        {"for another processor", {copy("C:\\Karvi", pe_dll_other)}, host, 0, "ist eine DLL für einen anderen Prozessor."},
        {"broken", {copy("C:\\Karvi", pe_not_a_program)}, host, 0, "ist keine Programmdatei (beschädigt?)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copy_the_host_takes(c.copies), c.taken) << c.what;
        const std::string t = host_verdict(c.copies, c.host_folder);
        EXPECT_NE(t.find(c.expected), std::string::npos) << c.what << ":\n" << t;
        if (c.taken >= 0 && c.copies[c.taken].kind != pe_dll_i386) {
            EXPECT_EQ(t.find("findet"), std::string::npos) << c.what << ": a copy Karvi cannot load is never found";
        }
    }
    EXPECT_EQ(copy_text(copy(syswow.c_str(), pe_dll_64bit), true),
              "da, aber eine 64-Bit-DLL: Karvi (32 Bit) kann sie nicht laden");
    EXPECT_EQ(copy_text(none, true), "nicht da");
}

}
