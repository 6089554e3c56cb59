/*
 * The test rig itself, seen from Windows: the box simulator on COM5 answers
 * request frames as the box does, its control channel on COM6 reports what
 * arrived, and each fault looks on the port the way the driver will meet
 * it. The line is driven here with the driver's own port settings, so that
 * the driver's tests can rely on what these cases show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "sim_client.h"

namespace {

const char line_port[] = "COM5";
const char control_port[] = "COM6";

struct line_read {
    std::string hex;       /* bytes read, upper-case hex */
    double elapsed_ms;
};

double now_ms()
{
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

class sim_line : public testing::Test {
protected:
    HANDLE line = INVALID_HANDLE_VALUE;

    void SetUp() override
    {
        ASSERT_TRUE(sim_open(control_port)) << "control channel " << control_port;
        ASSERT_TRUE(sim_reset());
        line = open_line();
        ASSERT_NE(line, INVALID_HANDLE_VALUE) << line_port;
    }

    void TearDown() override
    {
        if (line != INVALID_HANDLE_VALUE)
            CloseHandle(line);
        sim_close();
    }

    /* the driver's settings: 9600 8N1, time-outs 5/4/30/1/10 */
    static HANDLE open_line()
    {
        HANDLE port = CreateFileA(line_port, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (port == INVALID_HANDLE_VALUE)
            return port;
        DCB dcb;
        memset(&dcb, 0, sizeof dcb);
        dcb.DCBlength = sizeof dcb;
        COMMTIMEOUTS timeouts = {5, 4, 30, 1, 10};
        bool ok = GetCommState(port, &dcb);
        dcb.BaudRate = 9600;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        ok = ok && SetCommState(port, &dcb) && SetCommTimeouts(port, &timeouts);
        if (!ok) {
            CloseHandle(port);
            return INVALID_HANDLE_VALUE;
        }
        return port;
    }

    void write(const std::vector<BYTE>& request)
    {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(line, request.data(), static_cast<DWORD>(request.size()), &written, nullptr));
        ASSERT_EQ(written, request.size());
    }

    line_read read(DWORD size)
    {
        BYTE reply[16] = {};
        DWORD got = 0;
        const double start = now_ms();
        ReadFile(line, reply, size, &got, nullptr);
        line_read result;
        result.elapsed_ms = now_ms() - start;
        char two[3];
        for (DWORD i = 0; i < got; ++i) {
            snprintf(two, sizeof two, "%02X", reply[i]);
            result.hex += two;
        }
        return result;
    }

    line_read exchange(const std::vector<BYTE>& request, DWORD reply_size)
    {
        write(request);
        return read(reply_size);
    }
};

TEST_F(sim_line, answers_each_frame_and_records_it)
{
    ASSERT_TRUE(sim_slave(true));
    ASSERT_TRUE(sim_inputs(0x1234));
    ASSERT_TRUE(sim_analog(0, 0x0123));
    ASSERT_TRUE(sim_analog(1, 0xFFFF));
    struct {
        std::vector<BYTE> request;
        DWORD reply_size;
        const char* reply;
    } cases[] = {
        {{0xC2, 0x21, 0x81}, 2, "3412"},
        {{0xC1, 0x05}, 1, "34"},
        {{0xC5, 0x00}, 3, "340123"},
        {{0xCA, 0x00, 0x00}, 4, "3412FFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exchange(c.request, c.reply_size).hex, c.reply);

    std::vector<std::string> frames;
    ASSERT_TRUE(sim_frames(frames));
    EXPECT_EQ(frames, (std::vector<std::string>{"C22181", "C105", "C500", "CA0000"}));
    EXPECT_EQ(sim_count(), 4);
    EXPECT_EQ(sim_outputs(), 0x0000);
}

TEST_F(sim_line, no_slave_box_means_inputs_9_to_16_open)
{
    ASSERT_TRUE(sim_slave(false));
    ASSERT_TRUE(sim_inputs(0xFF01));
    EXPECT_EQ(exchange({0xC2, 0x00, 0x00}, 2).hex, "0100");
}

TEST_F(sim_line, output_word_follows_the_frames)
{
    exchange({0xC2, 0x21, 0x81}, 2);
    EXPECT_EQ(sim_outputs(), 0x8121);
    exchange({0xC1, 0x04}, 1);
    EXPECT_EQ(sim_outputs(), 0x8104) << "a master frame leaves the slave's outputs";
}

TEST_F(sim_line, silent_box_ends_the_read_at_the_time_out)
{
    ASSERT_TRUE(sim_fault("silent 1"));
    const line_read silent = exchange({0xC2, 0x00, 0x00}, 2);
    EXPECT_EQ(silent.hex, "");
    /* 30 + 4 * 2 ms; a slow machine only makes it longer */
    EXPECT_GE(silent.elapsed_ms, 25.0);
    EXPECT_LT(silent.elapsed_ms, 2000.0);
    printf("silent 2-byte read: %.1f ms\n", silent.elapsed_ms);
    EXPECT_EQ(sim_count(), 1) << "an unanswered request is still recorded";
    EXPECT_EQ(exchange({0xC2, 0x00, 0x00}, 2).hex, "0000") << "the fault was for one frame";
}

TEST_F(sim_line, partial_reply_gives_its_bytes)
{
    ASSERT_TRUE(sim_inputs(0x00A5));
    ASSERT_TRUE(sim_fault("partial 1 1"));
    const line_read partial = exchange({0xC5, 0x00}, 3);
    EXPECT_EQ(partial.hex, "A5");
    EXPECT_LT(partial.elapsed_ms, 2000.0);
    printf("partial read, 1 of 3 bytes: %.1f ms\n", partial.elapsed_ms);
}

TEST_F(sim_line, late_reply_stays_queued_for_the_next_read)
{
    ASSERT_TRUE(sim_slave(true));
    ASSERT_TRUE(sim_inputs(0x1234));
    ASSERT_TRUE(sim_fault("late 150 1"));
    EXPECT_EQ(exchange({0xC2, 0x00, 0x00}, 2).hex, "") << "the read has given up by then";
    ASSERT_TRUE(sim_drain()) << "the late answer is on the line";
    /* the next exchange reads the old answer first */
    EXPECT_EQ(exchange({0xC1, 0x00}, 2).hex, "3412");
    EXPECT_EQ(read(1).hex, "34");
}

TEST_F(sim_line, garbage_and_unasked_bytes)
{
    ASSERT_TRUE(sim_fault("garbage AABBCC 1"));
    EXPECT_EQ(exchange({0xC1, 0x00}, 3).hex, "AABBCC");
    ASSERT_TRUE(sim_send("77"));
    EXPECT_EQ(read(1).hex, "77");
}

TEST_F(sim_line, junk_from_the_driver_is_counted_as_stray)
{
    write({0x00, 0x42});
    EXPECT_EQ(exchange({0xC1, 0x00}, 1).hex, "00");
    EXPECT_EQ(sim_stray(), 2);
    EXPECT_EQ(sim_count(), 1);
}

TEST_F(sim_line, reset_drops_bytes_still_queued)
{
    ASSERT_TRUE(sim_send("0102"));   /* on the line once it is answered */
    ASSERT_TRUE(sim_reset());
    EXPECT_EQ(exchange({0xC1, 0x00}, 1).hex, "00");
}

// What a pulled adapter looks like to the driver under Wine: the handle
// stays, its writes and status queries fail, its reads come back at once
// with nothing. The line plugged in again is a new pty behind the same
// port name; the old handle stays dead, a fresh open reaches the box.
TEST_F(sim_line, pulled_cable_and_a_fresh_line)
{
    std::string before, down, after;
    ASSERT_TRUE(::sim_line(before));
    EXPECT_EQ(before.compare(0, 3, "up "), 0) << before;
    ASSERT_TRUE(sim_hangup());
    ASSERT_TRUE(::sim_line(down));
    EXPECT_EQ(down, "down" + before.substr(2));
    BYTE request[] = {0xC1, 0x00};
    DWORD written = 0;
    const BOOL wrote = WriteFile(line, request, sizeof request, &written, nullptr);
    const DWORD write_error = wrote ? 0 : GetLastError();
    DWORD errors = 0;
    COMSTAT status;
    const BOOL asked = ClearCommError(line, &errors, &status);
    const DWORD status_error = asked ? 0 : GetLastError();
    const line_read dead = read(1);
    printf("dead line: WriteFile %s (error %lu), ClearCommError %s (error %lu), read %.1f ms\n",
           wrote ? "TRUE" : "FALSE", static_cast<unsigned long>(write_error), asked ? "TRUE" : "FALSE",
           static_cast<unsigned long>(status_error), dead.elapsed_ms);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(asked);
    EXPECT_EQ(dead.hex, "");

    ASSERT_TRUE(sim_line_up());
    ASSERT_TRUE(::sim_line(after));
    EXPECT_EQ(after.compare(0, 3, "up "), 0) << after;
    EXPECT_NE(after, before) << "a pty of its own";
    EXPECT_FALSE(WriteFile(line, request, sizeof request, &written, nullptr)) << "the old handle stays dead";
    CloseHandle(line);
    line = open_line();
    ASSERT_NE(line, INVALID_HANDLE_VALUE);
    EXPECT_EQ(exchange({0xC1, 0x00}, 1).hex, "00");
}

// A case that ends with the cable pulled leaves the next one a line: reset
// plugs it in again.
TEST_F(sim_line, reset_plugs_a_pulled_line_in_again)
{
    ASSERT_TRUE(sim_hangup());
    ASSERT_TRUE(sim_reset());
    std::string state;
    ASSERT_TRUE(::sim_line(state));
    EXPECT_EQ(state.compare(0, 3, "up "), 0) << state;
    CloseHandle(line);
    line = open_line();
    ASSERT_NE(line, INVALID_HANDLE_VALUE);
    EXPECT_EQ(exchange({0xC1, 0x00}, 1).hex, "00");
}

// A second box behind COM7 for as long as it is plugged in: its own
// record and inputs; taken away, COM7 is again a second name of COM5.
TEST_F(sim_line, a_second_box_behind_com7)
{
    ASSERT_TRUE(sim_second_up());
    ASSERT_TRUE(sim_command("second inputs 5A", nullptr, 0));
    ASSERT_TRUE(sim_inputs(0x11));
    HANDLE first = line;
    line = CreateFileA("COM7", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(line, INVALID_HANDLE_VALUE);
    COMMTIMEOUTS timeouts = {5, 4, 30, 1, 10};
    SetCommTimeouts(line, &timeouts);
    EXPECT_EQ(exchange({0xC1, 0x03}, 1).hex, "5A");
    std::vector<std::string> second, frames;
    ASSERT_TRUE(sim_second_frames(second));
    EXPECT_EQ(second, std::vector<std::string>{"C103"});
    EXPECT_EQ(sim_second_outputs(), 0x03);
    ASSERT_TRUE(sim_frames(frames));
    EXPECT_TRUE(frames.empty()) << "the first box saw nothing";
    CloseHandle(line);

    ASSERT_TRUE(sim_second_down());
    char answer[64];
    EXPECT_FALSE(sim_command("second frames", answer, sizeof answer));
    line = CreateFileA("COM7", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(line, INVALID_HANDLE_VALUE);
    SetCommTimeouts(line, &timeouts);
    EXPECT_EQ(exchange({0xC1, 0x00}, 1).hex, "11") << "COM7 leads to the first box again";
    CloseHandle(line);
    line = first;
}

TEST(sim_control, refuses_bad_commands)
{
    ASSERT_TRUE(sim_open(control_port));
    char answer[128];
    EXPECT_FALSE(sim_command("bogus", answer, sizeof answer));
    EXPECT_EQ(strncmp(answer, "err", 3), 0) << answer;
    EXPECT_FALSE(sim_fault("sometimes"));
    EXPECT_TRUE(sim_command("count", answer, sizeof answer));
    EXPECT_EQ(strncmp(answer, "ok ", 3), 0) << answer;
    sim_close();
}

} // namespace
