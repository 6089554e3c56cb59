// pty_taker: another program on the machine that opens pseudo-terminals,
// for the rig's check that a line the simulator hung up leads nowhere. The
// kernel gives a new pty the lowest number that is free, so a number that a
// closed line gave back is soon another program's. This one opens ptys, one
// after another and at most 64, until it holds the number it is given, and
// keeps every one it opened (slave end too, raw, as a program using it
// would). Then it says on stdout what it got:
//   took /dev/pts/N after K
//   not taken after K: /dev/pts/A /dev/pts/B ...
// and records every byte that anyone writes into any of its ptys until its
// stdin ends (or 60 s have passed, so that it never outlives a test that
// forgot it), and says last:
//   received HEX        (nothing after "received" when nothing came)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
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

long long now_ms()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: pty_taker NUMBER\n", stderr);
        return 2;
    }
    const std::string wanted = std::string("/dev/pts/") + argv[1];
    std::vector<taken_pty> ptys;
    bool took = false;
    while (!took && int(ptys.size()) < most_ptys) {
        taken_pty pty;
        if (!open_one(pty)) {
            std::printf("not taken: %s\n", std::strerror(errno));
            return 1;
        }
        ptys.push_back(pty);
        took = pty.name == wanted;
    }
    if (took) {
        std::printf("took %s after %zu\n", wanted.c_str(), ptys.size());
    } else {
        std::printf("not taken after %zu:", ptys.size());
        for (const taken_pty& pty : ptys)
            std::printf(" %s", pty.name.c_str());
        std::printf("\n");
    }
    std::fflush(stdout);

    std::string received;
    const long long end = now_ms() + longest_wait_ms;
    bool input_open = true;
    while (input_open && now_ms() < end) {
        std::vector<struct pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (const taken_pty& pty : ptys)
            fds.push_back({pty.master, POLLIN, 0});
        if (poll(fds.data(), fds.size(), int(end - now_ms())) < 0 && errno != EINTR)
            break;
        char buffer[256];
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
            input_open = read(STDIN_FILENO, buffer, sizeof buffer) > 0;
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
    std::printf("received %s\n", received.c_str());
    for (const taken_pty& pty : ptys) {
        close(pty.master);
        if (pty.slave >= 0)
            close(pty.slave);
    }
    return 0;
}
