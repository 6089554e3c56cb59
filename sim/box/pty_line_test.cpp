// Tests of the simulator's line on a real pty: the link it puts where Wine
// looks, what it may replace there, and that it takes away only its own.
#include "pty_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class pty_link : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pty_line_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        link = folder + "/com5";
    }
    void TearDown() override
    {
        unlink(link.c_str());
        rmdir(folder.c_str());
    }
    std::string target_of(const std::string& path) const
    {
        char target[4096];
        const ssize_t size = readlink(path.c_str(), target, sizeof target - 1);
        return size < 0 ? "" : std::string(target, std::size_t(size));
    }

    std::string folder;
    std::string link;
};

TEST_F(pty_link, points_at_its_pty_and_takes_the_link_away_at_the_end)
{
    pty_line line;
    std::string error;
    ASSERT_TRUE(pty_open(line, link, error)) << error;
    EXPECT_EQ(target_of(link), line.slave_path);
    EXPECT_EQ(line.slave_path.compare(0, 9, "/dev/pts/"), 0) << line.slave_path;
    pty_shut(line);
    EXPECT_EQ(target_of(link), "");
}

TEST_F(pty_link, replaces_the_link_of_an_earlier_simulator)
{
    pty_line earlier, line;
    std::string error;
    ASSERT_TRUE(pty_open(earlier, link, error)) << error;
    ASSERT_TRUE(pty_open(line, link, error)) << error;
    EXPECT_EQ(target_of(link), line.slave_path);
    pty_shut(earlier);   // no longer its link: it stays
    EXPECT_EQ(target_of(link), line.slave_path);
    pty_shut(line);
}

TEST_F(pty_link, leaves_wine_links_and_files_alone)
{
    for (const char* wine_target : {"/dev/ttyS0", "../ports/com5", "/dev/null", "../drive_c"}) {
        ASSERT_EQ(symlink(wine_target, link.c_str()), 0);
        pty_line line;
        std::string error;
        EXPECT_FALSE(pty_open(line, link, error)) << wine_target;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(target_of(link), wine_target);
        pty_shut(line);
        EXPECT_EQ(target_of(link), wine_target) << "shutting down takes away only its own link";
        unlink(link.c_str());
    }
}

TEST_F(pty_link, a_hangup_leaves_the_link_and_a_fresh_line_takes_it_over)
{
    pty_line line;
    std::string error;
    ASSERT_TRUE(pty_open(line, link, error)) << error;
    const std::string first = line.slave_path;
    pty_hang_up(line);
    EXPECT_FALSE(pty_is_up(line));
    EXPECT_EQ(target_of(link), first);
    ASSERT_TRUE(pty_open(line, link, error)) << error;
    EXPECT_EQ(target_of(link), line.slave_path);
    pty_shut(line);
}

TEST_F(pty_link, an_unplug_takes_the_link_away_and_a_fresh_line_puts_it_back)
{
    pty_line line;
    std::string error;
    ASSERT_TRUE(pty_open(line, link, error)) << error;
    pty_unplug(line);
    EXPECT_FALSE(pty_is_up(line));
    struct stat info;
    EXPECT_NE(lstat(link.c_str(), &info), 0) << "the name leads to nothing";
    ASSERT_TRUE(pty_open(line, link, error)) << error;
    EXPECT_EQ(target_of(link), line.slave_path);
    pty_shut(line);
}

// The port the driver holds across a pulled cable: its end of the old pty
// stays open, as Wine's handle does, and fails its writes; the line plugged
// in again is a pty of its own with another number, and the link, the
// port's name, leads to it.
TEST_F(pty_link, a_line_plugged_in_again_is_a_new_pty_behind_the_same_link)
{
    pty_line line;
    std::string error;
    ASSERT_TRUE(pty_open(line, link, error)) << error;
    const std::string first = line.slave_path;
    const int held = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    pty_hang_up(line);
    const char request[] = {'\xC1', '\x00'};
    EXPECT_LT(write(held, request, sizeof request), 0) << "the old line is gone";
    EXPECT_EQ(errno, EIO);

    ASSERT_TRUE(pty_open(line, link, error)) << error;
    EXPECT_NE(line.slave_path, first);
    EXPECT_EQ(target_of(link), line.slave_path);
    const int fresh = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fresh, 0);
    EXPECT_EQ(write(fresh, request, sizeof request), ssize_t(sizeof request));
    char got[2] = {};
    EXPECT_EQ(read(line.master, got, sizeof got), ssize_t(sizeof got)) << "the new line reaches the simulator";
    EXPECT_LT(write(held, request, sizeof request), 0) << "the old handle stays dead";
    close(fresh);
    close(held);
    pty_shut(line);
}

// The second box plugs in behind a link that is another line's second
// name, and gives it back as it was.
TEST_F(pty_link, a_line_in_place_of_another_name_gives_that_name_back)
{
    ASSERT_EQ(symlink("com5", link.c_str()), 0);
    pty_line line;
    std::string error;
    ASSERT_TRUE(pty_open_in_place_of(line, link, error)) << error;
    EXPECT_EQ(target_of(link), line.slave_path);
    pty_shut(line);
    EXPECT_EQ(target_of(link), "com5");
    pty_line absent;
    EXPECT_FALSE(pty_open_in_place_of(absent, folder + "/com9", error)) << "no link there to stand in for";
}

} // namespace
