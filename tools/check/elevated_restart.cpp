/*
 * The restart with administrator rights (elevated_restart.h). Windows
 * asks the user itself (the "runas" verb); when the user declines, the
 * first window stays as it was.
 */
#include "elevated_restart.h"

#include <shellapi.h>

#include "start_options.h"
#include "text_1252.h"

void restart_elevated(HWND window, const std::string& page, const std::string& port, int slave,
                      const std::vector<std::string>& found)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring parameters = wide("/seite:" + page + " " + restart_arguments(port, slave, found));
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.hwnd = window;
    info.lpVerb = L"runas";
    info.lpFile = path;
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info))
        PostMessageW(window, WM_CLOSE, 0, 0);
}
