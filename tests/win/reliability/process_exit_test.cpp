// Both drivers when the host ends with a driver still loaded and prepared:
// the host calls ExitProcess without FreeLibrary, so the driver's DllMain
// meets DLL_PROCESS_DETACH at process exit, not at an unload. This program
// starts itself again as that host ("--host DLL": load the driver,
// vorbereitung, a motor on, ExitProcess) and checks how the child ended
// and what it left behind: the vendor simulator's state file shows the
// interface closed, and a host with the serial driver ends at once with
// its own exit code, its commands on the line.
//
// Its own exit code is the check that the driver's detach did not crash.
// Wine, like Windows at process exit, swallows an exception raised in a
// DllMain, and the process ends with the code it was given. So the host
// watches for a fault itself: a vectored handler, which runs before that,
// ends the host at the first hardware fault with the fault's code. A broken
// DLL (broken_detach.dll) shows that the check catches it.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "host_call.h"
#include "program_folder.h"
#include "host_setup.h"
#include "message_catcher.h"
#include "reliability.h"
#include "scratch_directory.h"
#include "finish_record.h"
#include "sim_client.h"

namespace {

const UINT host_exit_code = 42;
// A child under Wine starts, loads a driver and makes two exchanges in well
// under a second; a busy machine may take many times that, a hang for ever.
const DWORD child_bound_ms = 20000;

// A fault of the processor, not an exception a program raises on purpose
// (a C++ throw, a debug message, a thread's name).
bool is_fault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return true;
    default:
        return false;
    }
}

LONG WINAPI end_at_fault(EXCEPTION_POINTERS* e)
{
    const DWORD code = e->ExceptionRecord->ExceptionCode;
    if (!is_fault(code))
        return EXCEPTION_CONTINUE_SEARCH;
    fprintf(stderr, "host: fault %08lX at %p\n", static_cast<unsigned long>(code),
            e->ExceptionRecord->ExceptionAddress);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_CONTINUE_SEARCH;
}

// The host, in the child process. Its message boxes are caught, so that
// vorbereitung's does not wait for a person. also, if given, is one more DLL
// it holds loaded to its end.
int run_host(const char* dll, const char* also)
{
    AddVectoredExceptionHandler(1, end_at_fault);
    message_catcher boxes;
    driver_library drv;
    if (!drv.load(dll))
        return 3;
    if (also && !LoadLibraryA(also))
        return 4;
    drv.vorbereitung();
    drv.motor(3, 2);
    fflush(stdout);
    ExitProcess(host_exit_code);
}

struct child_end {
    bool started = false;
    bool ended = false;      // within child_bound_ms
    DWORD exit_code = 0;
    double took_ms = 0;
};

// This program as the host of dll (and also, if not empty), in directory,
// to its end.
child_end run_child(const std::string& dll, const std::string& directory, const std::string& also = "")
{
    child_end end;
    char self[MAX_PATH];
    if (GetModuleFileNameA(nullptr, self, sizeof self) == 0)
        return end;
    std::string command = std::string("\"") + self + "\" --host \"" + dll + "\"";
    if (!also.empty())
        command += " \"" + also + "\"";
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    const double start = now_ms();
    if (!CreateProcessA(self, &command[0], nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &startup,
                        &process))
        return end;
    end.started = true;
    end.ended = WaitForSingleObject(process.hProcess, child_bound_ms) == WAIT_OBJECT_0;
    end.took_ms = now_ms() - start;
    if (!end.ended)
        TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, &end.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    printf("host process ended with %lu after %.0f ms\n", static_cast<unsigned long>(end.exit_code), end.took_ms);
    return end;
}

TEST(process_exit, serial_host_ends_at_once_with_the_port_open)
{
    ASSERT_TRUE(sim_open("COM6")) << "box simulator not reachable on COM6";
    ASSERT_TRUE(sim_reset());
    use_port("COM5", "1");
    const child_end end = run_child(program_file("comZendro.dll"), program_folder());
    ASSERT_TRUE(end.started) << "error " << GetLastError();
    EXPECT_TRUE(end.ended) << "the host did not end within " << child_bound_ms << " ms";
    EXPECT_EQ(end.exit_code, host_exit_code) << "the host's own exit code, not a crash";
    std::vector<std::string> frames;
    ASSERT_TRUE(sim_frames(frames));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), "C120") << "motor 3 right, the host's last command, reached the box";
    sim_close();
}

TEST(process_exit, usb_host_leaves_the_vendor_interface_closed)
{
    scratch_directory scratch;
    ASSERT_TRUE(scratch.add_from_program_directory("usbZendro40.dll", "usbZendro40.dll"));
    ASSERT_TRUE(scratch.add_from_program_directory("zendro40_sim.dll", "Zendro40.DLL"));
    const std::string state = scratch.path_of("state.ini");
    SetEnvironmentVariableA("ZENDRO40_SIM_STATE", state.c_str());   // the child inherits it
    SetEnvironmentVariableA("ZENDRO40_SIM_ABSENT", nullptr);
    const child_end end = run_child(scratch.path_of("usbZendro40.dll"), scratch.path);
    SetEnvironmentVariableA("ZENDRO40_SIM_STATE", nullptr);
    ASSERT_TRUE(end.started) << "error " << GetLastError();
    EXPECT_TRUE(end.ended) << "the host did not end within " << child_bound_ms << " ms";
    EXPECT_EQ(end.exit_code, host_exit_code) << "the host's own exit code, not a crash";
    char value[32];
    GetPrivateProfileStringA("outputs", "3", "", value, sizeof value, state.c_str());
    EXPECT_STREQ(value, "2") << "motor 3 right reached the interface, and closing leaves it on";
    GetPrivateProfileStringA("outputs", "interface", "", value, sizeof value, state.c_str());
    EXPECT_STREQ(value, "closed");
}

TEST(process_exit, a_fault_in_a_detach_does_not_pass_as_the_hosts_end)
{
    const child_end end = run_child(program_file("comZendro.dll"), program_folder(),
                                    program_file("broken_detach.dll"));
    ASSERT_TRUE(end.started) << "error " << GetLastError();
    EXPECT_TRUE(end.ended) << "the host did not end within " << child_bound_ms << " ms";
    EXPECT_NE(end.exit_code, host_exit_code) << "the check of the other cases would miss the crash";
    EXPECT_EQ(end.exit_code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 3 || argc == 4) && strcmp(argv[1], "--host") == 0)
        return run_host(argv[2], argc == 4 ? argv[3] : nullptr);
    testing::InitGoogleTest(&argc, argv);
    return record_finish(RUN_ALL_TESTS());
}
