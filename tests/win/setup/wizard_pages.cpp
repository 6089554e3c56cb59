/*
 * wizard_pages.exe SETUP PRESSES DONE_FILE [BUTTON]: starts the setup,
 * presses "Weiter" PRESSES times (waiting for the installation where it
 * runs), then, if given, the page's button whose text is BUTTON
 * ("Interface suchen", waiting for the search's end), leaves the wizard
 * open on that page and writes DONE_FILE once the page shows, with the
 * line "window X Y WIDTH HEIGHT" (the wizard's frame on the screen), for
 * scripts/screenshot_setup.sh. Exit code 0 when the page was reached.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "wizard_drive.h"

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fputs("wizard_pages SETUP PRESSES DONE_FILE [BUTTON]\n", stderr);
        return 2;
    }
    wizard w;
    if (!w.start(argv[1], ""))
        return 1;
    for (int i = std::atoi(argv[2]); i > 0; --i)
        if (!w.next())
            return 1;
    if (argc == 5) {
        const HWND button = w.wait_for_text(argv[4]);
        if (!button)
            return 1;
        PostMessageA(button, BM_CLICK, 0, 0);
        Sleep(500);   // the search under way: "Weiter" off until its end
    }
    if (!w.wait_for_next())
        return 1;
    Sleep(500);   // the page's last paint
    RECT r;
    GetWindowRect(w.window, &r);
    if (FILE* done = std::fopen(argv[3], "w")) {
        std::fprintf(done, "window %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        std::fclose(done);
    }
    return 0;
}
