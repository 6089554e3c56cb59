/*
 * What every test of comZendro.dll starts from: the simulated box on COM5
 * (steered over COM6), the host's registry value and comZendro.INI pointing
 * the driver at it, the driver freshly loaded as the host loads it, and
 * every message box caught. Each call goes through the host-like caller, so
 * a breach of the register contract fails the test that made it. The
 * driver's port opens go through the port watch, so a COM port is had
 * exclusively as on Windows, and no other COM port of the machine is
 * reached.
 */
#ifndef SERIAL_FIXTURE_H
#define SERIAL_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_call.h"
#include "host_setup.h"
#include "message_catcher.h"
#include "port_watch.h"
#include "sim_client.h"

const char success_text[] =
    "Treiber f\xFCr das serielle Morvane Interface erfolgreich geladen \r\n"
    "comZendro.DLL v1.3\r\n"
    "Alle Ausg\xE4nge sind ausgeschaltet.";
/* A failed start's message: its first line, the reason, and the settings
   file, by default the usual arrangement's (use_port). */
const char failure_head[] = "Problem beim Start von comZendro v1.3";
inline std::string failure_message(const std::string& reason,
                                   const std::string& settings = std::string(test_driver_directory) +
                                                                 "\\comZendro.INI")
{
    return std::string(failure_head) + "\r\n" + reason + "\r\nEinstellungen: " + settings;
}
/* the probe's failure on the usual arrangement: a box that does not answer */
inline std::string no_reply_message(const std::string& port = "COM5")
{
    return failure_message("An " + port + " antwortet kein Interface. Ist es eingeschaltet und das Kabel fest?");
}
inline bool is_failure_message(const std::string& text)
{
    return text.compare(0, sizeof failure_head - 1, failure_head) == 0;
}

class serial_test : public testing::Test {
protected:
    driver_library drv;
    message_catcher boxes;

    void SetUp() override
    {
        ASSERT_TRUE(sim_open("COM6")) << "box simulator not reachable on COM6";
        ASSERT_TRUE(sim_reset());
        use_port("COM5", "1");
        port_watch_reset();
        load_driver();
    }

    void TearDown() override
    {
        std::string all;
        for (const std::string& v : drv.violations)
            all += v + "\n";
        EXPECT_TRUE(drv.violations.empty()) << all;
        drv.unload();
        sim_close();
    }

    /* comZendro.dll loaded as the host loads it, under the port watch, with
       the test's own import patches */
    void load_driver()
    {
        ASSERT_TRUE(drv.load("comZendro.dll"));
        ASSERT_TRUE(watch_ports(drv.module));
        after_load();
    }
    virtual void after_load() {}

    /* a fresh driver: how the host gets a new probe on the port the link
       holds, since Windows refuses the driver a second open of it */
    void reload()
    {
        drv.unload();
        load_driver();
    }

    /* vorbereitung against the simulated box, then a clean record; with the
       slave setting 2 the simulated slave box is attached too. A driver
       that holds COM5 already is loaded afresh first. On a machine so busy
       that the simulator's answer to the probe comes after the read
       time-out, the failed start (which holds no port) is tried again:
       this is the set-up, not the probe's test. */
    void prepare(const char* slave = "1")
    {
        if (port_held("COM5"))
            reload();
        sim_slave(std::string(slave) == "2");
        use_port("COM5", slave);
        drv.vorbereitung();
        for (int again = 0; again < 3 && boxes.messages.size() == 1 && boxes.messages[0].text == no_reply_message();
             ++again) {
            ASSERT_TRUE(sim_drain());
            boxes.messages.clear();
            drv.vorbereitung();
        }
        ASSERT_EQ(boxes.messages.size(), 1u) << describe_messages();
        ASSERT_EQ(boxes.messages[0].text, success_text);
        boxes.messages.clear();
        sim_clear();
    }

    std::string describe_messages() const
    {
        std::string all;
        for (const caught_message& m : boxes.messages)
            all += "[" + m.caption + "] " + m.text + "\n";
        return all;
    }

    static std::vector<std::string> frames()
    {
        std::vector<std::string> f;
        EXPECT_TRUE(sim_frames(f));
        return f;
    }
};

#endif
