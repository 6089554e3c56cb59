// The rig checks that a line the simulator hung up leads nowhere. Once the
// driver has given back the dead handle of a pulled line, the old pty's
// number is free, and the kernel hands it to the next pty that any program
// on the machine opens (the lowest free number): another test's box, a
// terminal. Were COM5 still to lead to that number, the next vorbereitung
// would probe someone else's pty, and in a run of tests side by side one
// test's frames would reach another test's box. Here another program (the
// native pty_taker, beside the simulator) takes the old number, and the
// driver must not reach it.
#include <winsock2.h>   // before windows.h, which the fixture brings

#include "serial_fixture.h"

#include <stdio.h>

#include <string>

#include <windows.h>

namespace {

// pty_taker as Windows sees it: Wine's drive Z: is the Linux root.
std::string taker_path()
{
    std::string path = "Z:" PTY_TAKER;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// The other program, a native process started through Wine. It talks over
// a TCP connection to a port of this process's choosing on the loopback
// address (a pipe of Wine's has no Unix end to hand it): a line when it
// holds its ptys, and a last line with what they received once this side
// ends the talk. It has no Windows process to wait on; its own bound ends
// it within a minute should this side never end the talk.
class other_program {
public:
    ~other_program()
    {
        finish();
        if (listener != INVALID_SOCKET)
            closesocket(listener);
        WSACleanup();
    }

    bool start(const std::string& number)
    {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return false;
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;   // any free port: tests side by side each get their own
        int size = sizeof address;
        if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return false;
        const std::string program = taker_path();
        std::string command = "\"" + program + "\" " + number + " " + std::to_string(ntohs(address.sin_port));
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            return false;
        if (process.hThread)
            CloseHandle(process.hThread);
        if (process.hProcess)
            CloseHandle(process.hProcess);
        // generous: a loaded machine may take seconds to start a process
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(listener, &ready);
        timeval bound = {30, 0};
        if (select(0, &ready, nullptr, nullptr, &bound) != 1)
            return false;
        talk = accept(listener, nullptr, nullptr);
        return talk != INVALID_SOCKET;
    }

    // one line it said, without the line end; empty once it has ended
    std::string line()
    {
        std::string text;
        char c;
        while (talk != INVALID_SOCKET && recv(talk, &c, 1, 0) == 1 && c != '\n')
            text += c;
        return text;
    }

    // ends the talk; its last line
    std::string finish()
    {
        if (talk == INVALID_SOCKET)
            return "";
        shutdown(talk, SD_SEND);
        const std::string last = line();
        closesocket(talk);
        talk = INVALID_SOCKET;
        return last;
    }

private:
    SOCKET listener = INVALID_SOCKET;
    SOCKET talk = INVALID_SOCKET;
};

class hung_up_line : public serial_test {};

TEST_F(hung_up_line, leads_nowhere_once_another_program_has_its_number)
{
    prepare("1");
    std::string state;
    ASSERT_TRUE(sim_line(state));
    ASSERT_EQ(state.compare(0, 12, "up /dev/pts/"), 0) << state;
    const std::string number = state.substr(12);
    ASSERT_FALSE(port_opens().empty());
    const HANDLE dead = port_opens().back().handle;
    ASSERT_TRUE(sim_hangup());

    // the dead handle given back, and with it the pty's number. Wine opens
    // a COM name whose link leads nowhere as its bare device, which cannot
    // be set up (Windows would not find the pulled device at all); the
    // start says so
    const std::string not_set_up =
        failure_message("COM5 l\xE4sst sich nicht als serieller Anschluss einstellen (Fehler 1).");
    port_watch_reset();
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u) << describe_messages();
    EXPECT_EQ(boxes.messages[0].text, not_set_up);
    ASSERT_FALSE(port_closes().empty());
    EXPECT_EQ(port_closes()[0].handle, dead) << "the dead handle given back";
    EXPECT_FALSE(port_held("COM5"));

    other_program other;
    ASSERT_TRUE(other.start(number)) << taker_path() << ": error " << GetLastError();
    const std::string taken = other.line();
    printf("other program: %s\n", taken.c_str());
    const std::string took = "took /dev/pts/" + number + " after ";
    const bool has_the_number = taken.compare(0, took.size(), took) == 0;
    ASSERT_TRUE(has_the_number || taken.compare(0, 16, "not taken after ") == 0) << taken;
    // A third program (another test beside this one, say) got the number
    // first. The check stands all the same: that program's pty is as
    // foreign as this one's, so the driver must find no port behind COM5,
    // and none of the 64 ptys here may hear from it. What cannot be seen
    // then is whether that pty heard from it.
    if (!has_the_number) {
        printf("the old number is a third program's\n");
        RecordProperty("old_number", "held by a third program");
    }

    boxes.messages.clear();
    port_watch_reset();
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u) << "no port to probe: " << describe_messages();
    EXPECT_EQ(boxes.messages[0].text, not_set_up) << "no port to probe";
    ASSERT_EQ(port_opens().size(), 1u);
    EXPECT_EQ(port_opens()[0].name, "COM5");
    EXPECT_FALSE(port_held("COM5")) << "no port behind COM5";
    EXPECT_EQ(other.finish(), "received ") << "the other program's ptys heard nothing";

    // plugged in again, the same name leads to the new line
    ASSERT_TRUE(sim_line_up());
    boxes.messages.clear();
    drv.vorbereitung();
    ASSERT_EQ(boxes.messages.size(), 1u) << describe_messages();
    EXPECT_EQ(boxes.messages[0].text, success_text);
}

} // namespace
