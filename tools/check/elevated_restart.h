/*
 * The restart with administrator rights, for a write that Windows refused
 * for want of them: the program starts itself again elevated ("runas"),
 * handing over on its command line the page to show, what the teacher
 * had chosen (start_options) and the folder of comZendro.INI as this
 * user's driver reads it, and the first window closes once Windows has
 * started the second.
 */
#ifndef ELEVATED_RESTART_H
#define ELEVATED_RESTART_H

#include <string>
#include <vector>

#include <windows.h>

/* page: its name for "/seite:"; port, slave (1 or 2) and found: the
   port field, the slave setting and the ports the search found; folder:
   where the restarted program writes comZendro.INI (none when empty) */
void restart_elevated(HWND window, const std::string& page, const std::string& port, int slave,
                      const std::vector<std::string>& found, const std::wstring& folder);

#endif
