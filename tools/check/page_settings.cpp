/*
 * The Einstellungen page: what the driver reads now (LOGOTreiber, the
 * driver folder, comZendro.INI), where the drivers are installed for the
 * whole PC, and each pitfall on the way, read afresh
 * whenever the page is shown or „Neu lesen“ is pressed. The reading and
 * its wording are driver_setup's.
 */
#include "driver_setup.h"
#include "page_frame.h"
#include "pages.h"

namespace {

void read_settings_page() { set_text(id_settings_report, settings_report(read_driver_setup())); }

void make()
{
    add_button(page_settings, "Neu lesen", 12, page_top, 130, id_settings_read);
    add_report(page_settings, page_top + 34, id_settings_report);
}

bool command(int id, int)
{
    if (id != id_settings_read)
        return false;
    read_settings_page();
    return true;
}

}

const page_calls settings_page_calls = {make, read_settings_page, command, nullptr, nullptr, nullptr, nullptr};
