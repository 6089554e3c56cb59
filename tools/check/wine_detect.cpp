/*
 * Tells Wine from Windows by one export of ntdll.
 */
#include "wine_detect.h"

#include <windows.h>

bool running_under_wine()
{
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
