/*
 * COM port access for the serial box.
 *
 * Line: 9600 baud, 8 data bits, no parity, one stop bit, and a data path
 * that passes every byte as it comes: a setting another program left on the
 * port would otherwise eat the box's replies (fNull drops the 0x00 of a box
 * whose inputs are all open, XON/XOFF swallows 0x11 and 0x13, the error
 * character replaces bytes, abort-on-error stalls every exchange after the
 * first line error, and DSR sensitivity drops everything from a box that
 * never raises DSR). The handshake lines and hardware flow control are left
 * as the port has them: the box uses none, and adapters differ there, some
 * refusing changes.
 *
 * Time-outs: the box answers within a few milliseconds, so a read ends at
 * the latest after 30 ms plus 4 ms a byte: a silent box costs at most
 * 34-46 ms an exchange, and a Logo loop that polls a switch stays
 * responsive. A gap of 20 ms after a byte ends the read early. The gap is
 * that long for USB-serial adapters: many hold received bytes until their
 * latency timer runs out (16 ms by default) and hand them on in one burst,
 * so a reply of 2-4 bytes can come in two bursts 16 ms apart. A gap bound
 * below that (it was 5 ms) ended the read after the first burst, and an
 * answered exchange read as no reply. One latency period plus margin keeps
 * the reply whole; the total bound still ends every read in time, since the
 * second burst arrives at most about 16 + 16 + 4 ms after the request.
 *
 * Lock: while a port is held, so is its named lock (port_lock_name.h), a
 * mutex that is only ever created and closed, never waited on: that it
 * exists says that a program holds the port. The lock is made before the
 * port is opened and closed right after it, so it lives exactly as long as
 * the port's handle, and a process that dies releases it with its handles.
 * Which lock goes with which port handle is kept in a small table, since a
 * port_t is the port's handle itself; the check program's search probes
 * from more than one thread, so the table is claimed by interlocked calls.
 */
#include "port.h"

#include <windows.h>

#include "port_lock_name.h"

namespace {

port_t failed(port_open_report* report, port_open_step step, DWORD error)
{
    if (report)
        *report = {step, error != 0 ? error : static_cast<unsigned long>(ERROR_GEN_FAILURE)};
    return no_port;
}

/* More ports than one program ever holds at once: the driver holds one,
   and a second for a moment when it changes port; a full table leaves a
   further port without its lock. */
struct port_lock {
    void* volatile port;   /* the port's handle, or null for a free slot */
    HANDLE lock;
};
port_lock port_locks[8];

/* The port's lock, made anew. held is set when another program holds it;
   a null lock with held clear is a name the namespace refused (a
   backslash in it, say): then the port goes without, as it did before
   there were locks. */
HANDLE make_lock(const char* device, bool* held)
{
    *held = false;
    char name[port_lock_name_size];
    if (!port_lock_name(device, name))
        return nullptr;
    SetLastError(ERROR_SUCCESS);
    const HANDLE lock = CreateMutexA(nullptr, FALSE, name);   /* no security attributes, not owned */
    const DWORD error = GetLastError();
    if (lock != nullptr && error == ERROR_ALREADY_EXISTS) {
        CloseHandle(lock);
        *held = true;
        return nullptr;
    }
    if (lock == nullptr && error == ERROR_ACCESS_DENIED)   /* another account's */
        *held = true;
    return lock;
}

void keep_lock(HANDLE port, HANDLE lock)
{
    if (lock == nullptr)
        return;
    for (port_lock& slot : port_locks) {
        if (InterlockedCompareExchangePointer(&slot.port, port, nullptr) == nullptr) {
            slot.lock = lock;
            return;
        }
    }
    CloseHandle(lock);
}

/* The port's lock, taken out of the table while the port's handle is
   still open: once it is closed, another thread's open may get the same
   handle value. Null for a port without a lock. */
HANDLE take_lock(HANDLE port)
{
    for (port_lock& slot : port_locks) {
        if (slot.port == port) {
            const HANDLE lock = slot.lock;
            slot.lock = nullptr;
            InterlockedExchangePointer(&slot.port, nullptr);
            return lock;
        }
    }
    return nullptr;
}

}

port_t port_open(const char* name, port_open_report* report)
{
    bool held = false;
    const HANDLE lock = make_lock(name, &held);   /* 0. the port's lock */
    if (held)
        return failed(report, port_lock_held, ERROR_ACCESS_DENIED);

    /* exclusive and synchronous */
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (lock != nullptr)
            CloseHandle(lock);
        return failed(report, port_not_opened, error);
    }

    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = 20;   /* one adapter latency period plus margin */
    timeouts.ReadTotalTimeoutMultiplier = 4;
    timeouts.ReadTotalTimeoutConstant = 30;
    timeouts.WriteTotalTimeoutMultiplier = 1;
    timeouts.WriteTotalTimeoutConstant = 10;

    bool ok = GetCommState(h, &dcb) != 0;          /* 1. what the port has */
    if (ok) {
        dcb.BaudRate = CBR_9600;                   /* 2. the box's line */
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;                        /* every byte as it comes */
        dcb.fParity = FALSE;
        dcb.fNull = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fAbortOnError = FALSE;
        dcb.fDsrSensitivity = FALSE;
        ok = SetCommState(h, &dcb) != 0;
    }
    if (ok)
        ok = SetCommTimeouts(h, &timeouts) != 0;   /* 3. bounded exchanges */
    if (!ok) {
        const DWORD error = GetLastError();   /* before the close can change it */
        CloseHandle(h);
        if (lock != nullptr)
            CloseHandle(lock);
        return failed(report, port_not_set_up, error);
    }
    keep_lock(h, lock);
    if (report)
        *report = {port_opened, 0};
    static_assert(sizeof(port_t) >= sizeof(HANDLE), "handle fits");
    return static_cast<port_t>(h);
}

void port_close(port_t port)
{
    if (port == no_port)
        return;
    const HANDLE lock = take_lock(static_cast<HANDLE>(port));
    CloseHandle(static_cast<HANDLE>(port));
    if (lock != nullptr)
        CloseHandle(lock);   /* right after the port */
}

void port_drop_input(port_t port)
{
    /* A late or partial answer of an earlier exchange may still sit in the
       receive queue; read as the start of this reply it would shift every
       reading after it. */
    PurgeComm(static_cast<HANDLE>(port), PURGE_RXCLEAR);
}

/* Some port drivers end a write or read at its time-out with
   ERROR_SEM_TIMEOUT instead of a short count: a slow line, not a broken one. */
port_outcome port_write(port_t port, const uint8_t* request, size_t size)
{
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(port), request, static_cast<DWORD>(size), &written, nullptr))
        return GetLastError() == ERROR_SEM_TIMEOUT ? port_short : port_failed;
    return written == size ? port_ok : port_short;
}

port_outcome port_read(port_t port, uint8_t* reply, size_t size, size_t* count)
{
    DWORD read = 0;
    if (!ReadFile(static_cast<HANDLE>(port), reply, static_cast<DWORD>(size), &read, nullptr) &&
        GetLastError() != ERROR_SEM_TIMEOUT) {
        *count = 0;
        return port_failed;
    }
    *count = read;
    return port_ok;
}

/* A removed USB-serial adapter leaves its handle open while the calls on
   it fail; a pty whose far end has gone does the same under Wine. */
bool port_alive(port_t port)
{
    DWORD errors = 0;
    COMSTAT status;
    return ClearCommError(static_cast<HANDLE>(port), &errors, &status) != 0;
}
