// The console with its driver in a network folder (\\server\share\...),
// started as a teacher starts it: the serial driver loads and runs a
// session; the USB driver takes the Zendro40.DLL beside it, not the
// 64-bit one beside the console, and without one beside it none from the
// current folder either.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include <windows.h>

#include "host_setup.h"
#include "network_share.h"
#include "program_folder.h"

namespace {

// the prefix's own temporary folder: the program's folder is shared by the
// runs in both kinds of Windows
std::string temp_folder()
{
    char path[MAX_PATH] = "";
    GetTempPathA(sizeof path, path);
    return path;
}

bool write_file(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return true;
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

class console_network_test : public testing::Test {
protected:
    std::string share, console_folder, planted_folder, script;

    void SetUp() override
    {
        share = make_network_folder("Karvi\\Treiber");
        ASSERT_FALSE(share.empty());
        for (const char* dll : {"comZendro.dll", "usbZendro40.dll"})
            ASSERT_TRUE(CopyFileA(program_file(dll).c_str(), (share + "\\" + dll).c_str(), FALSE)) << dll;
        write_ini(share.c_str(), "[Port]\r\nName=COM5\r\n[Konfiguration]\r\nSlave=1\r\n");
        set_driver_directory(share.c_str());
        /* the console in a folder of its own, with a 64-bit Zendro40.DLL
           beside it, and a current folder holding a good one */
        console_folder = temp_folder() + "konsole";
        planted_folder = temp_folder() + "aktueller_ordner";
        CreateDirectoryA(console_folder.c_str(), nullptr);
        CreateDirectoryA(planted_folder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(program_file("host_console.exe").c_str(), (console_folder + "\\host_console.exe").c_str(),
                              FALSE));
        ASSERT_TRUE(CopyFileA(program_file("Zendro40_64bit.DLL").c_str(), (console_folder + "\\Zendro40.DLL").c_str(),
                              FALSE));
        ASSERT_TRUE(CopyFileA(program_file("Zendro40.DLL").c_str(), (planted_folder + "\\Zendro40.DLL").c_str(), FALSE));
        script = temp_folder() + "netz_skript.txt";
        ASSERT_TRUE(write_file(script, "vorbereitung\r\nsensor 1\r\nallesaus\r\n"));
        const std::string state = temp_folder() + "zendro40_sim.ini";
        WritePrivateProfileStringA("analog", "1", "700", state.c_str());
        SetEnvironmentVariableA("ZENDRO40_SIM_STATE", state.c_str());
    }

    // the console's output for the driver at path, run in the current
    // folder that holds the good Zendro40.DLL
    std::string run(const std::string& path, DWORD& code)
    {
        const std::string output = temp_folder() + "netz_ausgabe_" + std::to_string(GetCurrentProcessId()) + ".txt";
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 CREATE_ALWAYS, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE)
            return "<no output file>";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = si.hStdError = out;
        si.hStdInput = INVALID_HANDLE_VALUE;
        PROCESS_INFORMATION pi = {};
        std::string command = "\"" + console_folder + "\\host_console.exe\" \"" + path + "\" \"" + script + "\"";
        const bool started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                            planted_folder.c_str(), &si, &pi) != 0;
        CloseHandle(out);
        if (!started)
            return "<not started: " + std::to_string(GetLastError()) + ">";
        if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0)
            TerminateProcess(pi.hProcess, 99);
        code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        const std::string printed = read_file(output);
        DeleteFileA(output.c_str());
        return printed;
    }
};

TEST_F(console_network_test, the_serial_driver_loads_from_a_network_folder)
{
    DWORD code = 0;
    const std::string printed = run(share + "\\comZendro.dll", code);
    EXPECT_EQ(code, 0u) << printed;
    EXPECT_NE(printed.find("vorbereitung -> erledigt"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("sich nicht laden"), std::string::npos) << printed;
}

TEST_F(console_network_test, the_usb_driver_takes_the_vendor_library_beside_it_only)
{
    DWORD code = 0;
    /* none beside it: neither the current folder's nor the 64-bit one
       beside the console is taken for it */
    std::string printed = run(share + "\\usbZendro40.dll", code);
    EXPECT_NE(code, 0u) << printed;
    EXPECT_NE(printed.find("sich nicht laden"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("sensor 1 -> Analogeingang 2: 700"), std::string::npos) << printed;

    ASSERT_TRUE(CopyFileA(program_file("Zendro40.DLL").c_str(), (share + "\\Zendro40.DLL").c_str(), FALSE));
    printed = run(share + "\\usbZendro40.dll", code);
    EXPECT_EQ(code, 0u) << printed;
    EXPECT_NE(printed.find("sensor 1 -> Analogeingang 2: 700"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("sich nicht laden"), std::string::npos) << printed;
}

}
