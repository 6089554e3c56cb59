/*
 * A deliberately broken DLL for the process-exit tests: at
 * DLL_PROCESS_DETACH it writes through a bad pointer, as a driver with a
 * dangling pointer at unload would. A host that ends with it loaded must not
 * end with its own exit code, so this shows that the check of the host's end
 * catches an access violation in a detach.
 */
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_DETACH)
        *static_cast<int volatile*>(reinterpret_cast<void*>(16)) = 1;
    return TRUE;
}
