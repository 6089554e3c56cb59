/*
 * The port layer's open (serial/port.h) on the rig's ports, called
 * directly: which step failed and Windows' error of that step, as the
 * check program's search reports them and the driver's messages will.
 * COM5 is the simulated box's line, COM8 a device that opens but is no
 * serial port, COM9 absent.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "import_patch.h"
#include "port.h"

namespace {

bool lock_exists(const char* name)
{
    const HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, name);
    if (h)
        CloseHandle(h);
    return h != nullptr;
}

DWORD fake_lock_error;
HANDLE WINAPI lock_refused(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR)
{
    SetLastError(fake_lock_error);
    return nullptr;
}

TEST(serial_port_open, each_step_reports_its_outcome)
{
    const struct {
        const char* device;
        port_open_step step;
        unsigned long error;   /* 0: any error but 0 */
    } cases[] = {
        {"COM5", port_opened, 0},
        {"\\\\.\\COM5", port_opened, 0},
        {"\\\\.\\COM8", port_not_set_up, 0},
        {"\\\\.\\COM9", port_not_opened, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        port_open_report report = {port_not_opened, 12345};
        const port_t port = port_open(c.device, &report);
        EXPECT_EQ(report.step, c.step);
        EXPECT_EQ(port != no_port, c.step == port_opened);
        if (c.step == port_opened)
            EXPECT_EQ(report.error, 0u);
        else if (c.error != 0)
            EXPECT_EQ(report.error, c.error);
        else
            EXPECT_NE(report.error, 0u);
        port_close(port);
    }
}

/* the driver asks for no report */
TEST(serial_port_open, a_report_is_optional)
{
    EXPECT_EQ(port_open("\\\\.\\COM9", nullptr), no_port);
    const port_t port = port_open("COM5", nullptr);
    EXPECT_NE(port, no_port);
    port_close(port);
}

/* The port's lock: held by another (here this program itself, which
   Windows treats alike: a second CreateMutexA of the name says it
   exists), it refuses the port before it is opened; the port layer's own
   lock lives as long as the port, through a failed set-up too. */
TEST(serial_port_open, a_port_whose_lock_is_held_is_refused)
{
    const HANDLE other = CreateMutexA(nullptr, FALSE, "Local\\comZendro.COM5");
    ASSERT_NE(other, nullptr);
    for (const char* device : {"COM5", "\\\\.\\com5"}) {
        SCOPED_TRACE(device);
        port_open_report report = {port_opened, 0};
        EXPECT_EQ(port_open(device, &report), no_port);
        EXPECT_EQ(report.step, port_lock_held);
        EXPECT_EQ(report.error, static_cast<unsigned long>(ERROR_ACCESS_DENIED));
    }
    CloseHandle(other);
    EXPECT_FALSE(lock_exists("Local\\comZendro.COM5")) << "the refused opens left no handle of it";

    const port_t port = port_open("\\\\.\\com5", nullptr);
    ASSERT_NE(port, no_port);
    EXPECT_TRUE(lock_exists("Local\\comZendro.COM5")) << "upper case, without the device prefix";
    port_close(port);
    EXPECT_FALSE(lock_exists("Local\\comZendro.COM5"));

    port_open_report report = {port_opened, 0};
    EXPECT_EQ(port_open("COM8", &report), no_port);
    EXPECT_EQ(report.step, port_not_set_up);
    EXPECT_FALSE(lock_exists("Local\\comZendro.COM8")) << "gone with a port that could not be set up";
}

/* No handle from CreateMutexA: access denied is another account's lock, a
   refusal; any other error (a name the namespace refuses) leaves the port
   to be opened without a lock, as before there were locks. */
TEST(serial_port_open, a_lock_that_cannot_be_made)
{
    const HMODULE self = GetModuleHandleA(nullptr);
    void* real = patch_import(self, "KERNEL32.dll", "CreateMutexA", reinterpret_cast<void*>(lock_refused));
    ASSERT_NE(real, nullptr);
    const struct {
        DWORD error;
        port_open_step step;
    } cases[] = {
        {ERROR_ACCESS_DENIED, port_lock_held},
        {ERROR_PATH_NOT_FOUND, port_opened},
        {ERROR_INVALID_NAME, port_opened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        fake_lock_error = c.error;
        port_open_report report = {port_not_opened, 12345};
        const port_t port = port_open("COM5", &report);
        EXPECT_EQ(report.step, c.step);
        EXPECT_EQ(port != no_port, c.step == port_opened);
        port_close(port);
    }
    patch_import(self, "KERNEL32.dll", "CreateMutexA", real);
}

}
