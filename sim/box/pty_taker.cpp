// pty_taker: another program on the machine that opens pseudo-terminals,
// for the rig's check that a line the simulator hung up leads nowhere. The
// kernel gives a new pty the lowest number that is free, so a number that a
// closed line gave back is soon another program's. This one opens ptys, one
// after another and at most 64, until it holds the number it is given, and
// keeps every one it opened (slave end too, raw, as a program using it
// would). Then it says what it got:
//   took /dev/pts/N after K
//   not taken after K: /dev/pts/A /dev/pts/B ...
// and records every byte that anyone writes into any of its ptys until the
// other side ends the talk (or 60 s have passed, so that it never outlives
// a test that forgot it), and says last:
//   received HEX        (nothing after "received" when nothing came)
//
//   pty_taker NUMBER [PORT]
//
// It talks on stdin and stdout, or with PORT over a TCP connection to
// 127.0.0.1:PORT: a Windows program under Wine that starts it cannot hand
// it a pipe (Wine's pipes have no Unix end), but can listen on a socket.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int most_ptys = 64;
constexpr int longest_wait_ms = 60000;

struct taken_pty {
    int master;
    int slave;
    std::string name;
};

bool open_one(taken_pty& pty)
{
    pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (pty.master < 0)
        return false;
    const char* name = grantpt(pty.master) == 0 && unlockpt(pty.master) == 0 ? ptsname(pty.master) : nullptr;
    if (name == nullptr) {
        close(pty.master);
        return false;
    }
    pty.name = name;
    pty.slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    struct termios mode;
    if (pty.slave >= 0 && tcgetattr(pty.slave, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(pty.slave, TCSANOW, &mode);
    }
    return true;
}

// the talk's two ends: stdin and stdout, or one socket
struct talk {
    int in = STDIN_FILENO;
    int out = STDOUT_FILENO;
};

bool connect_to(const char* port, talk& t)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(std::atoi(port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0)
        return false;
    t.in = t.out = fd;
    return true;
}

void say(const talk& t, const std::string& line)
{
    const std::string text = line + "\n";
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(t.out, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

long long now_ms()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

} // namespace

int main(int argc, char** argv)
{
    talk t;
    if (argc < 2 || argc > 3) {
        std::fputs("usage: pty_taker NUMBER [PORT]\n", stderr);
        return 2;
    }
    if (argc == 3 && !connect_to(argv[2], t)) {
        std::perror("pty_taker: connect");
        return 1;
    }
    const std::string wanted = std::string("/dev/pts/") + argv[1];
    std::vector<taken_pty> ptys;
    bool took = false;
    while (!took && int(ptys.size()) < most_ptys) {
        taken_pty pty;
        if (!open_one(pty)) {
            say(t, std::string("not taken: ") + std::strerror(errno));
            return 1;
        }
        ptys.push_back(pty);
        took = pty.name == wanted;
    }
    if (took) {
        say(t, "took " + wanted + " after " + std::to_string(ptys.size()));
    } else {
        std::string line = "not taken after " + std::to_string(ptys.size()) + ":";
        for (const taken_pty& pty : ptys)
            line += " " + pty.name;
        say(t, line);
    }

    std::string received;
    const long long end = now_ms() + longest_wait_ms;
    bool talk_open = true;
    while (talk_open && now_ms() < end) {
        std::vector<struct pollfd> fds;
        fds.push_back({t.in, POLLIN, 0});
        for (const taken_pty& pty : ptys)
            fds.push_back({pty.master, POLLIN, 0});
        if (poll(fds.data(), fds.size(), int(end - now_ms())) < 0 && errno != EINTR)
            break;
        char buffer[256];
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
            talk_open = read(t.in, buffer, sizeof buffer) > 0;
        for (const taken_pty& pty : ptys) {
            ssize_t n;
            while ((n = read(pty.master, buffer, sizeof buffer)) > 0)
                for (ssize_t i = 0; i < n; ++i) {
                    char two[3];
                    std::snprintf(two, sizeof two, "%02x", (unsigned char)buffer[i]);
                    received += two;
                }
        }
    }
    say(t, "received " + received);
    for (const taken_pty& pty : ptys) {
        close(pty.master);
        if (pty.slave >= 0)
            close(pty.slave);
    }
    return 0;
}
