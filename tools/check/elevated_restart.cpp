/*
 * The restart with administrator rights (elevated_restart.h). Windows
 * asks the user itself (the "runas" verb); when the user declines, the
 * first window stays as it was.
 */
#include "elevated_restart.h"

#include <shellapi.h>

#include "start_options.h"

void restart_elevated(HWND window, const std::string& page, const std::string& port, int slave,
                      const std::vector<std::string>& found, const std::wstring& folder)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    /* the folder goes along: the elevated program sees the
       administrator's LOGOTreiber, not this user's */
    const std::wstring parameters = restart_parameters(page, port, slave, found, folder);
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
