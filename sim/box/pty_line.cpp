// The pty pair behind one simulated serial line: open, raw mode, the
// symlink that Wine follows, and taking it all down again.
#include "pty_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string system_error(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// A link this simulator may replace: one to a pseudo-terminal, which only
// a simulator (an earlier one, or this one before a hangup) puts there.
// Wine's own links (to ../drive_c, a serial device, a mapped path) are left
// alone.
bool simulator_link(const std::string& link)
{
    char target[4096];
    const ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
    if (size < 0)
        return false;
    target[size] = '\0';
    return std::strncmp(target, "/dev/pts/", 9) == 0;
}

// Replaces the link in one step, so that a port opened meanwhile sees either
// the old pty or the new one, never no link at all.
bool point_link(const std::string& link, const std::string& target, std::string& error)
{
    struct stat info;
    if (lstat(link.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            error = link + " exists and is not a symlink";
            return false;
        }
        if (!simulator_link(link)) {
            error = link + " is a link that no simulator made; it stays as it is";
            return false;
        }
    }
    const std::string temporary = link + ".new";
    unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0) {
        error = system_error("symlink");
        return false;
    }
    if (rename(temporary.c_str(), link.c_str()) != 0) {
        error = system_error("rename");
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

void close_ends(pty_line& line)
{
    if (line.master >= 0)
        close(line.master);
    if (line.slave >= 0)
        close(line.slave);
    line.master = -1;
    line.slave = -1;
}

} // namespace

bool pty_open(pty_line& line, const std::string& link, std::string& error)
{
    close_ends(line);
    line.link = link;
    // Step by step: a master, unlocked, named; then our own hold on the slave.
    line.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (line.master < 0) {
        error = system_error("posix_openpt");
        return false;
    }
    if (grantpt(line.master) != 0 || unlockpt(line.master) != 0) {
        error = system_error("unlockpt");
        close_ends(line);
        return false;
    }
    const char* name = ptsname(line.master);
    if (name == nullptr) {
        error = system_error("ptsname");
        close_ends(line);
        return false;
    }
    line.slave_path = name;
    line.slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (line.slave < 0) {
        error = system_error(name);
        close_ends(line);
        return false;
    }
    // Raw both ways: no echo of the driver's request back to it, no newline
    // translation, every byte value passes (a request byte may be 0x0D).
    struct termios mode;
    if (tcgetattr(line.slave, &mode) != 0) {
        error = system_error("tcgetattr");
        close_ends(line);
        return false;
    }
    cfmakeraw(&mode);
    cfsetispeed(&mode, B9600);
    cfsetospeed(&mode, B9600);
    if (tcsetattr(line.slave, TCSANOW, &mode) != 0) {
        error = system_error("tcsetattr");
        close_ends(line);
        return false;
    }
    if (!point_link(link, line.slave_path, error)) {
        close_ends(line);
        return false;
    }
    return true;
}

bool pty_open_in_place_of(pty_line& line, const std::string& link, std::string& error)
{
    char target[4096];
    const ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
    if (size < 0) {
        error = system_error(link.c_str());
        return false;
    }
    target[size] = '\0';
    const std::string before = target;
    if (unlink(link.c_str()) != 0) {
        error = system_error("unlink");
        return false;
    }
    if (!pty_open(line, link, error)) {
        if (symlink(before.c_str(), link.c_str()) != 0)
            error += "; " + system_error("symlink");
        return false;
    }
    line.replaced = before;
    return true;
}

void pty_hang_up(pty_line& line) { close_ends(line); }

void pty_unplug(pty_line& line)
{
    close_ends(line);
    if (simulator_link(line.link))
        unlink(line.link.c_str());
}

void pty_flush(const pty_line& line)
{
    if (line.slave >= 0)
        tcflush(line.slave, TCIOFLUSH);
}

void pty_shut(pty_line& line)
{
    close_ends(line);
    if (line.link.empty())
        return;
    char target[4096];
    const ssize_t size = readlink(line.link.c_str(), target, sizeof target - 1);
    if (size >= 0) {
        target[size] = '\0';
        if (line.slave_path == target) {
            std::string error;
            if (line.replaced.empty() || !point_link(line.link, line.replaced, error))
                unlink(line.link.c_str());
        }
    }
    line.replaced.clear();
}

bool pty_is_up(const pty_line& line) { return line.master >= 0; }
