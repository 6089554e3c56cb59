/*
 * Not a test: the session behind the docs' picture of the practice box
 * (scripts/screenshot_practice_box.sh). It drives usbZendro40.dll as a
 * Logo program would (motor 2 turning, output 5 on, motor 7 the other
 * way), closes switches 3 and 6 and sets the sliders by messages, as a
 * student's clicks reach the window, and prints where the window is once
 * it shows all that. Then it keeps the host busy in pauses for the given
 * number of seconds (default 20), switches everything off and ends.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <windows.h>

#include "host_call.h"
#include "program_folder.h"
#include "practice_box_resource.h"

namespace {

BOOL CALLBACK find_box(HWND window, LPARAM found)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char title[64] = "";
    GetWindowTextA(window, title, sizeof title);
    if (process == GetCurrentProcessId() && strncmp(title, "\xDC" "bungsbox", 9) == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void slide(HWND window, int channel, int value)
{
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, value),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_ANALOG_0 + channel)));
}

}

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? atoi(argv[1]) : 20;
    driver_library driver;
    if (!driver.load(program_file("usbZendro40.dll").c_str())) {
        fprintf(stderr, "cannot load usbZendro40.dll (error %lu)\n", GetLastError());
        return 1;
    }
    driver.vorbereitung();
    HWND window = nullptr;
    EnumWindows(find_box, reinterpret_cast<LPARAM>(&window));
    if (!window) {
        fprintf(stderr, "no practice box window\n");
        return 1;
    }
    driver.motor(2, 1);
    driver.einschalten(5);
    driver.motor(7, 2);
    SendMessageA(GetDlgItem(window, IDC_INPUT_3), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(window, IDC_INPUT_6), BM_CLICK, 0, 0);
    slide(window, 0, 700);
    slide(window, 1, 312);

    /* the window shows the outputs once it has taken the host's change */
    char shown[16] = "";
    for (int i = 0; i < 5000 && strcmp(shown, "rechts") != 0; ++i) {
        Sleep(1);
        GetWindowTextA(GetDlgItem(window, IDC_OUTPUT_7), shown, sizeof shown);
    }
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    RECT r;
    GetWindowRect(window, &r);
    printf("window %ld %ld %ld %ld schalter 3 = %d, sensor 0 = %ld\n", r.left, r.top, r.right - r.left,
           r.bottom - r.top, driver.schalter(3), static_cast<long>(driver.sensor(0)));
    fflush(stdout);

    for (int i = 0; i < seconds; ++i)
        driver.pause(10);
    driver.allesaus();
    return 0;
}
