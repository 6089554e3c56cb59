/*
 * The driver against the simulated interface, both on disk side by side
 * as a host would find them: what the host switches shows in the
 * simulator's state file and comes back through ausgangzustand, and what a
 * person writes into that file comes back through schalter and sensor.
 */
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "host_call.h"
#include "message_catcher.h"
#include "scratch_directory.h"

namespace {

class usb_sim : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.add_from_program_directory("usbZendro40.dll", "usbZendro40.dll"));
        ASSERT_TRUE(scratch.add_from_program_directory("zendro40_sim.dll", "Zendro40.DLL"));
        state = scratch.path_of("state.ini");
        SetEnvironmentVariableA("ZENDRO40_SIM_STATE", state.c_str());
        SetEnvironmentVariableA("ZENDRO40_SIM_ABSENT", nullptr);
        write("inputs", "5", "1");
        write("analog", "1", "700");
        ASSERT_TRUE(driver.load(scratch.path_of("usbZendro40.dll").c_str())) << "error " << GetLastError();
    }
    void TearDown() override
    {
        driver.unload();
        SetEnvironmentVariableA("ZENDRO40_SIM_STATE", nullptr);
        SetEnvironmentVariableA("ZENDRO40_SIM_ABSENT", nullptr);
        for (const std::string& v : driver.violations)
            ADD_FAILURE() << v;
    }

    void write(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileStringA(section, key, value, state.c_str());
    }
    std::string read(const char* section, const char* key)
    {
        char value[64];
        GetPrivateProfileStringA(section, key, "", value, sizeof value, state.c_str());
        return value;
    }

    scratch_directory scratch;
    std::string state;
    driver_library driver;
};

TEST_F(usb_sim, outputs_and_inputs_go_through_to_the_simulated_box)
{
    message_catcher catcher;
    driver.vorbereitung();
    EXPECT_TRUE(catcher.messages.empty());
    EXPECT_EQ(read("outputs", "interface"), "open");

    EXPECT_EQ(driver.motor(3, 2), 0);
    EXPECT_EQ(driver.ausgangzustand(), 0x20);
    driver.einschalten(1);
    EXPECT_EQ(driver.ausgangzustand(), 0x21);
    EXPECT_EQ(read("outputs", "3"), "2");
    EXPECT_EQ(read("outputs", "1"), "1");

    EXPECT_EQ(driver.schalter(5), 1);
    EXPECT_EQ(driver.schalter(4), 0);
    EXPECT_EQ(driver.sensor(1), 700);
    /* the person flips the switch and turns the knob */
    write("inputs", "5", "0");
    write("analog", "1", "1023");
    EXPECT_EQ(driver.schalter(5), 0);
    EXPECT_EQ(driver.poti(1), 1023);

    driver.ausschalten(1);
    EXPECT_EQ(driver.ausgangzustand(), 0x20);
    EXPECT_EQ(driver.allesaus(), 0);
    EXPECT_EQ(driver.ausgangzustand(), 0);

    driver.unload();
    EXPECT_EQ(read("outputs", "interface"), "closed");
}

TEST_F(usb_sim, unplugged_box_fails_the_open)
{
    SetEnvironmentVariableA("ZENDRO40_SIM_ABSENT", "1");
    message_catcher catcher;
    driver.vorbereitung();
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_EQ(catcher.messages[0].text, "Fehler beim OpenInterface");
    /* the simulator refuses the handle open_failed */
    EXPECT_EQ(driver.ausgangzustand(), -1);
}

}
