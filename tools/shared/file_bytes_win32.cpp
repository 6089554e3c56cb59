/*
 * Reading a file whole; see file_bytes.h.
 */
#include "file_bytes.h"

#include <windows.h>

// Reads in pieces of 64 KB until a read succeeds with no bytes, which marks the end. The pieces
// are appended, so whatever bytes already held stays in front, and a failure leaves the pieces
// read so far.
bool read_file_bytes(const std::string& path, std::string& bytes, unsigned long* error)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    bool ok = h != INVALID_HANDLE_VALUE;
    char buffer[65536];
    DWORD n = 0;
    while (ok) {
        if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr))
            ok = false;
        else if (n == 0)
            break;
        else
            bytes.append(buffer, n);
    }
    const DWORD last = GetLastError();   /* before the close can change it */
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    if (!ok && error)
        *error = last;
    return ok;
}
