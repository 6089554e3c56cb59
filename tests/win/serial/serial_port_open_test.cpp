/*
 * The port layer's open (serial/port.h) on the rig's ports, called
 * directly: which step failed and Windows' error of that step, as the
 * check program's search reports them and the driver's messages will.
 * COM5 is the simulated box's line, COM8 a device that opens but is no
 * serial port, COM9 absent.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "port.h"

namespace {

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

}
