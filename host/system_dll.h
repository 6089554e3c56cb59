/*
 * Where the tools that ship take their DLLs from. Teachers start the check
 * program and the console from wherever they unpacked the package, often a
 * folder any user may write to; the check program can restart itself with
 * administrator rights, and the setup's helper runs with them from a
 * temporary folder: a DLL planted beside one of them must never be loaded.
 * So they import only Windows' known DLLs (which Windows always takes from
 * the system folder), load every other system DLL from the system folder
 * by hand, and restrict the search of any later load to the system folder;
 * our own drivers are loaded by their full path, with their own folder
 * searched for what they import, also from a network folder.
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
   are looked for in its own folder, then (beside_program) in this
   program's folder, then in the system folder */
DWORD driver_load_flags(bool beside_program = false);

/* one of our drivers by its full path, its imports looked for as
   driver_load_flags says; nullptr with GetLastError set when it cannot be
   loaded. A driver in a network folder (\\server\share\...) that the
   loader refuses with those flags is loaded once more with its folder
   named to the loader by hand: its imports then come from that folder
   and the system folder only. */
HMODULE load_driver_dll(const char* full_path, bool beside_program = false);

#endif
