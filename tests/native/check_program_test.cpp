// The check program's own pure parts: the options carried over a restart,
// the USB page's verdict. (The settings' explanation, the INI file and the
// port search's wording are the tools' shared floor: tools_shared_test.cpp.)
// Compiled from UTF-8 into code page 1252, as the program is.
#include <gtest/gtest.h>

#include <vector>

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
