/*
 * Control channel client. The port is read in short time-outs and polled
 * against a tick-count deadline, so a simulator that has gone away costs a
 * test two seconds, not a hang.
 */
#include "sim_client.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

namespace {

HANDLE control_port = INVALID_HANDLE_VALUE;
const DWORD answer_time_ms = 2000;

bool set_up(HANDLE port)
{
    DCB dcb;
    memset(&dcb, 0, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb))
        return false;
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    /* no flow control: the simulator drives no handshake lines and sends
       no XON/XOFF */
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    if (!SetCommState(port, &dcb))
        return false;
    /* a read waits at most 100 ms for a first byte and ends 1 ms after the
       last one; an answer comes in one burst. (The documented "return at
       once with what is there" setting, MAXDWORD/MAXDWORD/n, makes Wine
       wait out the whole n ms every time.) */
    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = 1;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 100;
    timeouts.WriteTotalTimeoutMultiplier = 1;
    timeouts.WriteTotalTimeoutConstant = 1000;
    if (!SetCommTimeouts(port, &timeouts))
        return false;
    return PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR) != 0;
}

bool is_ok(const std::string& answer)
{
    return answer.compare(0, 2, "ok") == 0 && (answer.size() == 2 || answer[2] == ' ');
}

bool exchange(const std::string& line, std::string& answer)
{
    answer.clear();
    if (control_port == INVALID_HANDLE_VALUE) {
        answer = "err control port not open";
        return false;
    }
    /* an answer that came after an earlier command gave up must not pass
       for the answer to this one */
    PurgeComm(control_port, PURGE_RXCLEAR);
    const std::string out = line + "\n";
    DWORD written = 0;
    if (!WriteFile(control_port, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) ||
        written != out.size()) {
        answer = "err cannot write to the control port";
        return false;
    }
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < answer_time_ms) {
        char buffer[512];
        DWORD got = 0;
        if (!ReadFile(control_port, buffer, sizeof buffer, &got, nullptr)) {
            answer = "err cannot read from the control port";
            return false;
        }
        for (DWORD i = 0; i < got; ++i) {
            if (buffer[i] == '\n')
                return is_ok(answer);
            if (buffer[i] != '\r')
                answer += buffer[i];
        }
    }
    answer = "err no answer from the box simulator";
    return false;
}

bool command(const std::string& line)
{
    std::string answer;
    return exchange(line, answer);
}

/* the number after "ok ", or -1 */
long number_answer(const char* line, int base)
{
    std::string answer;
    if (!exchange(line, answer) || answer.size() < 4)
        return -1;
    char* end = nullptr;
    const long value = strtol(answer.c_str() + 3, &end, base);
    return end != answer.c_str() + 3 ? value : -1;
}

} // namespace

bool sim_open(const char* com_name)
{
    sim_close();
    /* the device prefix lets names beyond COM9 open too */
    const std::string path = std::string("\\\\.\\") + com_name;
    HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return false;
    if (!set_up(port)) {
        CloseHandle(port);
        return false;
    }
    control_port = port;
    return true;
}

void sim_close()
{
    if (control_port != INVALID_HANDLE_VALUE)
        CloseHandle(control_port);
    control_port = INVALID_HANDLE_VALUE;
}

bool sim_command(const char* line, char* answer, size_t size)
{
    std::string text;
    const bool ok = exchange(line, text);
    if (answer != nullptr && size > 0) {
        const size_t n = text.size() < size - 1 ? text.size() : size - 1;
        memcpy(answer, text.data(), n);
        answer[n] = '\0';
    }
    return ok;
}

bool sim_reset() { return command("reset"); }
bool sim_clear() { return command("clear"); }
bool sim_hangup() { return command("hangup"); }
bool sim_line_up() { return command("line up"); }

bool sim_line(std::string& state)
{
    std::string answer;
    if (!exchange("line", answer) || answer.size() < 3)
        return false;
    state = answer.substr(3);
    return true;
}

bool sim_slave(bool attached) { return command(attached ? "slave on" : "slave off"); }
bool sim_fault(const char* plan) { return command(std::string("fault ") + plan); }
bool sim_send(const char* hex) { return command(std::string("send ") + hex); }
bool sim_drain() { return command("drain"); }

bool sim_inputs(unsigned word)
{
    char line[32];
    snprintf(line, sizeof line, "inputs %04X", word & 0xFFFF);
    return command(line);
}

bool sim_analog(int channel, unsigned value)
{
    char line[48];
    snprintf(line, sizeof line, "analog %d %u", channel, value);
    return command(line);
}

namespace {

bool frames_of(const char* query, std::vector<std::string>& frames)
{
    frames.clear();
    std::string answer;
    if (!exchange(query, answer))
        return false;
    /* "ok N F1 F2 ...": the count first, then one word a frame */
    size_t at = answer.find(' ', 3);
    const long count = strtol(answer.c_str() + 3, nullptr, 10);
    while (at != std::string::npos) {
        const size_t start = at + 1;
        at = answer.find(' ', start);
        frames.push_back(answer.substr(start, at == std::string::npos ? std::string::npos : at - start));
    }
    return static_cast<long>(frames.size()) == count;
}

}

bool sim_frames(std::vector<std::string>& frames) { return frames_of("frames", frames); }
bool sim_second_frames(std::vector<std::string>& frames) { return frames_of("second frames", frames); }
bool sim_second_up() { return command("second up"); }
bool sim_second_down() { return command("second down"); }
long sim_second_outputs() { return number_answer("second outputs", 16); }

long sim_count() { return number_answer("count", 10); }
long sim_outputs() { return number_answer("outputs", 16); }
long sim_stray() { return number_answer("stray", 10); }
