/*
 * Where the check program's DLLs come from. Teachers start it from
 * wherever they unpacked the package, often a folder any user may write
 * to, and it can restart itself with administrator rights: a DLL planted
 * beside it must never be loaded. So the program imports only Windows'
 * known DLLs (which Windows always takes from the system folder), loads
 * every other system DLL from the system folder by hand, and restricts the
 * search of any later load to the system folder; our own drivers are
 * loaded by their full path, with their own folder searched for what they
 * import.
 */
#ifndef SYSTEM_DLL_H
#define SYSTEM_DLL_H

#include <windows.h>

/* at start: later loads by bare name search the system folder only */
void restrict_dll_search();

/* a system DLL (e.g. "version.dll") from the system folder, never from
   this program's folder; nullptr when it cannot be loaded */
HMODULE load_system_dll(const char* name);

/* the flags for loading one of our drivers by its full path: its imports
   are looked for in its own folder and the system folder */
DWORD driver_load_flags();

#endif
