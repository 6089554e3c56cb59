/*
 * Interface-Prüfung: the teacher's check program. It makes the window and
 * runs its message loop; "/seite:NAME" (einstellungen, suchen, uebernehmen,
 * live, usb, installieren) opens that page and runs its action once. A
 * second start brings the first window to the front instead; the restart
 * with administrator rights ("/neustart ... /ordner:\"FOLDER\"") takes
 * over from the first and writes comZendro.INI into that folder.
 */
#include <windows.h>
#include <commctrl.h>

#include "check_window.h"
#include "single_instance.h"
#include "start_options.h"
#include "system_dll.h"
#include "write_folder.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    restrict_dll_search();
    const start_options options = parse_start_options(command_line);
    if (!claim_single_instance(options.restarted))
        return 0;   /* the first window is in front now */
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    /* the folder as the first program wrote it, every letter kept */
    take_handed_folder(GetCommandLineW());
    bool run_action = false;
    const check_page page = page_from_command_line(command_line, &run_action);
    if (!create_check_window(instance, page, run_action))
        return 1;
    carry_over(options);
    while (check_run_once(INFINITE)) {
    }
    return 0;
}
