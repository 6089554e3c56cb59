// The USB page's list of the copies of Zendro40.DLL that Windows does not
// offer Karvi: a copy in the driver folder (LOGOTreiber), which is neither
// Karvi's folder nor the check program's, is named there as the one the
// Live page takes, and a driver folder that is Karvi's own folder is not
// named twice. The report is made on real folders of the test prefix; the
// copy is our simulated vendor library.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "program_folder.h"
#include "usb_search.h"

namespace {

const std::string karvi = "C:\\usb_orte\\Karvi";
const std::string drivers = "C:\\usb_orte\\Treiber";

class usb_places_test : public testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryA("C:\\usb_orte", nullptr);
        CreateDirectoryA(karvi.c_str(), nullptr);
        CreateDirectoryA(drivers.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(program_file("Zendro40.DLL").c_str(), (drivers + "\\Zendro40.DLL").c_str(), FALSE));
    }
    void TearDown() override
    {
        DeleteFileA((drivers + "\\Zendro40.DLL").c_str());
        RemoveDirectoryA(drivers.c_str());
        RemoveDirectoryA(karvi.c_str());
        RemoveDirectoryA("C:\\usb_orte");
    }
};

TEST_F(usb_places_test, a_copy_in_the_driver_folder_is_named_as_the_live_pages)
{
    const std::string t = usb_report(karvi + "\\Karvi.exe", drivers);
    EXPECT_NE(t.find("Achtung: Treiberordner (LOGOTreiber) (" + drivers + "): "), std::string::npos) << t;
    EXPECT_NE(t.find("nur die Seite „Live“ dieses Prüfprogramms nimmt sie"), std::string::npos) << t;

    // the driver folder is Karvi's own: Karvi finds it there, so it is a
    // place Windows offers and not one of the others
    const std::string same = usb_report(drivers + "\\Karvi.exe", drivers);
    EXPECT_EQ(same.find("Achtung: Treiberordner (LOGOTreiber)"), std::string::npos) << same;
    EXPECT_NE(same.find("1. Programmordner von Karvi: " + drivers), std::string::npos) << same;
}

}
