/*
 * Interface-Prüfung: the teacher's check program. It makes the window and
 * runs its message loop; "/seite:NAME" (einstellungen, suchen, uebernehmen,
 * live, usb, installieren) opens that page and runs its action once.
 */
#include <windows.h>
#include <commctrl.h>

#include "check_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    bool run_action = false;
    const check_page page = page_from_command_line(command_line, &run_action);
    if (!create_check_window(instance, page, run_action))
        return 1;
    while (check_run_once(INFINITE)) {
    }
    return 0;
}
