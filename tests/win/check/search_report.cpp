// search_report.exe: the check program's search, run once as a teacher
// runs it (the Suchen page, „Suchen“), with its report printed to stdout
// in code page 1252; exit 0 once the search has ended, 1 if it did not
// within 60 s. For scripts that follow the read-me's steps under Wine.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "check_window.h"

int main()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    HWND window = create_check_window(GetModuleHandleA(nullptr), page_search, true);
    if (!window)
        return 1;
    const DWORD start = GetTickCount();
    bool ended = false;
    while (!ended && GetTickCount() - start < 60000 && check_run_once(10))
        ended = control_text(id_search_progress).compare(0, 6, "Fertig") == 0;
    std::printf("%s\n", control_text(id_search_report).c_str());
    std::fflush(stdout);
    SendMessageA(window, WM_CLOSE, 0, 0);
    while (check_run_once(0)) {
    }
    return ended ? 0 : 1;
}
