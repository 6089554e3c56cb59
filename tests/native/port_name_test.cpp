// The port a port setting names: the four-character rule that existing INI
// files rely on, and COM10 and above by their device path.
#include <gtest/gtest.h>

#include <string>

#include "port_name.h"

namespace {

struct port_case {
    std::string setting;
    std::string name;     // as reported and compared
    std::string device;   // as opened
};

const port_case port_cases[] = {
    // the four-character rule
    {"COM1", "COM1", "COM1"},
    {"com2", "COM2", "COM2"},
    {"Com5", "COM5", "COM5"},
    {"COM1 ; Kommentar", "COM1", "COM1"},
    {"COM4:", "COM4", "COM4"},
    {"COM05", "COM0", "COM0"},          // a value below 10
    {"COM09", "COM0", "COM0"},
    {"COM0", "COM0", "COM0"},
    {"COM0012", "COM0", "COM0"},        // four digits
    {"COM1234", "COM1", "COM1"},
    {"COM 12", "COM ", "COM "},         // no digits right after COM
    {"COMx12", "COMX", "COMX"},
    {"COM", "COM", "COM"},
    {"CO", "CO", "CO"},
    {"", "", ""},
    {"LPT12", "LPT1", "LPT1"},
    {"nul", "NUL", "NUL"},
    {"\\\\.\\COM12", "\\\\.\\", "\\\\.\\"},
    {"\xE4om12", "\xE4OM1", "\xE4OM1"},   // only a-z change case
    // COM and one to three digits worth 10 or more
    {"COM10", "COM10", "\\\\.\\COM10"},
    {"COM12", "COM12", "\\\\.\\COM12"},
    {"com12", "COM12", "\\\\.\\COM12"},
    {"cOm99", "COM99", "\\\\.\\COM99"},
    {"COM012", "COM12", "\\\\.\\COM12"},
    {"COM010", "COM10", "\\\\.\\COM10"},
    {"COM100", "COM100", "\\\\.\\COM100"},
    {"COM255", "COM255", "\\\\.\\COM255"},
    {"COM999", "COM999", "\\\\.\\COM999"},
    {"COM12 ; Kommentar", "COM12", "\\\\.\\COM12"},
    {"COM12:", "COM12", "\\\\.\\COM12"},
    {"COM12x", "COM12", "\\\\.\\COM12"},
    {"COM12" + std::string(3000, 'x'), "COM12", "\\\\.\\COM12"},
};

class port_setting : public testing::TestWithParam<port_case> {};

TEST_P(port_setting, names_and_opens)
{
    const port_case& c = GetParam();
    char name[port_name_size];
    char device[port_device_size];
    memset(name, '#', sizeof name);
    memset(device, '#', sizeof device);
    choose_port(c.setting.c_str(), name, device);
    ASSERT_NE(memchr(name, '\0', sizeof name), nullptr);
    ASSERT_NE(memchr(device, '\0', sizeof device), nullptr);
    EXPECT_EQ(std::string(name), c.name);
    EXPECT_EQ(std::string(device), c.device);
}

INSTANTIATE_TEST_SUITE_P(ini_values, port_setting, testing::ValuesIn(port_cases));

}
