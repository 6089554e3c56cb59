// A DLL that names itself as our practice box does, in its version
// resource; nothing else. The USB page must call a Zendro40.DLL like it
// "Übungsbox".
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
