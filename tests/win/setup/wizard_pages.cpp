/*
 * wizard_pages.exe SETUP PRESSES [ARGUMENTS]: starts the setup, presses
 * "Weiter" PRESSES times (waiting for the installation where it runs) and
 * leaves the wizard open on that page, for scripts/screenshot_setup.sh.
 * Exit code 0 when the page was reached.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "wizard_drive.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("wizard_pages SETUP PRESSES [ARGUMENTS]\n", stderr);
        return 2;
    }
    wizard w;
    if (!w.start(argv[1], argc > 3 ? argv[3] : ""))
        return 1;
    for (int i = std::atoi(argv[2]); i > 0; --i)
        if (!w.next())
            return 1;
    return w.wait_for_next() ? 0 : 1;
}
