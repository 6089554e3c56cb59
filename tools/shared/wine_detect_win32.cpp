/*
 * Telling Wine from Windows by its ntdll (see wine_detect.h).
 */
#include "wine_detect.h"

#include <windows.h>

bool running_under_wine()
{
    /* ntdll is in every process; no load, so nothing beside the program
       is ever asked */
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
