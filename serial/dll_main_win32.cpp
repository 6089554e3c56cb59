/*
 * The library's life in the host's process: link_state starts zeroed at
 * load, nothing is opened or sent until the host calls vorbereitung, and the
 * port is closed at unload. Outputs that are on stay on at unload: the box
 * keeps the last state it was sent.
 */
#include <windows.h>

#include "link_state.h"

link_state_t link_state;

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_DETACH) {
        port_close(link_state.port_handle);
        link_state.port_handle = no_port;
        link_state.port_name[0] = '\0';
        link_state.open_port_name[0] = '\0';
    }
    return TRUE;
}
