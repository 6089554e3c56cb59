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
 * searched for what they import.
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

#endif
