/*
 * The readability check of the host's memory for list texts; see
 * readable_memory.h. One VirtualQuery a page. A guard page counts as
 * unreadable: touching it would raise the guard exception in the host and
 * take the guard away from whoever set it (a thread's stack, for one).
 */
#include "readable_memory.h"

#include <windows.h>

bool host_page_readable(uintptr_t page)
{
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<const void*>(page), &info, sizeof info) != sizeof info)
        return false;
    if (info.State != MEM_COMMIT)
        return false;
    if (info.Protect & (PAGE_GUARD | PAGE_NOACCESS))
        return false;
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return (info.Protect & readable) != 0;
}
