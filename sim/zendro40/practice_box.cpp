/*
 * The practice box: our Zendro40.DLL for a PC without an interface box. It
 * shows the box in a window of its own, where a student watches the
 * outputs and works the switches and analog inputs; the rules of the
 * simulated interface are those of rules.cpp, and the state lives with
 * the window, in memory (nothing is written to disk: the host's folder
 * may lie under Program Files). This file owns the vendor functions and
 * the window thread's life:
 *   - the first rbOpenInterfaceUSB starts the thread and waits until the
 *     window is up; an open while it is shown gives the same interface;
 *   - a student who closes the window switches the box off: later calls
 *     are refused as for an unplugged box, and the next open shows a new
 *     window;
 *   - rbCloseInterface and the DLL's detach run under the loader lock
 *     when the USB driver unloads, so they only post a close message and
 *     never wait; the thread holds a reference of its own to this DLL and
 *     ends through FreeLibraryAndExitThread, after the window is gone;
 *   - the USB driver's vorbereitung closes the interface it holds before
 *     it opens anew, so a close only takes the window away when no open
 *     follows within a moment (see practice_window.cpp); until then the
 *     outputs keep their state, as a box's do while it stays powered;
 *   - at process exit Windows has ended the thread already, perhaps in
 *     the middle of the lock, so that path touches nothing.
 */
#include <windows.h>

#include "practice_box.h"
#include "vendor_api.h"

CRITICAL_SECTION box_lock;
sim_box box;
HWND box_window;
bool refresh_posted;

namespace {

HMODULE own_module;
HANDLE window_ready;              /* set by the window thread once it tried */
const DWORD window_start_limit = 10000;

DWORD WINAPI window_thread(void*)
{
    const HWND window = window_create(own_module);
    if (window) {
        box_locked lock;
        box_window = window;
    }
    SetEvent(window_ready);
    if (window)
        window_run(window);
    /* our code ends here: the DLL may go away with the reference */
    FreeLibraryAndExitThread(own_module, 0);
    return 0;
}

/* The thread's own reference keeps this DLL loaded while its window
   lives, whatever the host unloads meanwhile. */
bool start_window(void)
{
    HMODULE reference = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&window_thread),
                            &reference))
        return false;
    ResetEvent(window_ready);
    const HANDLE thread = CreateThread(nullptr, 0, window_thread, nullptr, 0, nullptr);
    if (!thread) {
        FreeLibrary(reference);
        return false;
    }
    CloseHandle(thread);
    return WaitForSingleObject(window_ready, window_start_limit) == WAIT_OBJECT_0;
}

/* True while the process ends. The USB driver closes the interface from
   its own detach, which at process exit runs after Windows has ended the
   window thread and every other thread, perhaps inside the lock: that close
   must not take it. Looked up once at load; ntdll answers it for every
   DLL's detach. */
typedef BOOLEAN(WINAPI* shutdown_query)(void);
shutdown_query shutdown_in_progress;

bool process_ending()
{
    return shutdown_in_progress && shutdown_in_progress();
}

/* under the lock: an accepted change of the outputs goes to the window */
int32_t shown(int32_t result)
{
    if (result == 0 && box_window && !refresh_posted)
        refresh_posted = PostMessageA(box_window, msg_refresh, 0, 0) != 0;
    return result;
}

}

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        own_module = instance;
        DisableThreadLibraryCalls(instance);
        shutdown_in_progress = reinterpret_cast<shutdown_query>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlDllShutdownInProgress")));
        InitializeCriticalSection(&box_lock);
        window_ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        return window_ready != nullptr;
    }
    /* FreeLibrary: the last reference is gone, so no window thread runs
       our code any more */
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        {
            box_locked lock;
            if (box_window)
                PostMessageA(box_window, msg_close, 0, 0);
        }
        CloseHandle(window_ready);
        DeleteCriticalSection(&box_lock);
    }
    /* process exit (reserved set): nothing, see above */
    return TRUE;
}

VENDOR_CALL int32_t rbOpenInterfaceUSB(int32_t, int32_t)
{
    {
        box_locked lock;
        if (box_window)
            return sim_open(box, true);
    }
    const bool started = start_window();
    box_locked lock;
    return sim_open(box, started && box_window != nullptr);
}

VENDOR_CALL int32_t rbCloseInterface(int32_t handle)
{
    /* the process ends: the window goes with it, and the lock may be held
       by a thread that no longer runs */
    if (process_ending())
        return sim_close(box, handle);
    box_locked lock;
    const int32_t result = sim_close(box, handle);
    if (result == 0 && box_window)
        PostMessageA(box_window, msg_close, 0, 0);
    return result;
}

VENDOR_CALL int32_t rbSetMotor(int32_t handle, int32_t n, int32_t direction)
{
    box_locked lock;
    return shown(sim_set_motor(box, handle, n, direction));
}

VENDOR_CALL int32_t rbSetLamp(int32_t handle, int32_t n, int32_t state)
{
    box_locked lock;
    return shown(sim_set_lamp(box, handle, n, state));
}

VENDOR_CALL int32_t rbSetMotors(int32_t handle, int32_t mask)
{
    box_locked lock;
    return shown(sim_set_motors(box, handle, mask));
}

VENDOR_CALL int32_t rbGetMotors(int32_t handle)
{
    box_locked lock;
    return sim_get_motors(box, handle);
}

VENDOR_CALL int32_t rbGetInput(int32_t handle, int32_t n)
{
    box_locked lock;
    return sim_get_input(box, handle, n);
}

VENDOR_CALL int32_t rbGetAnalog(int32_t handle, int32_t channel)
{
    box_locked lock;
    return sim_get_analog(box, handle, channel);
}

}
