/*
 * COM port access for the serial box.
 *
 * Line: 9600 baud, 8 data bits, no parity, one stop bit; flow control and
 * the handshake lines are left as the port has them, since the box uses
 * none and some adapters refuse changes there.
 *
 * Time-outs: the box answers within a few milliseconds, so a read ends at
 * the latest after 30 ms plus 4 ms a byte, and a gap of 5 ms after the first
 * byte ends it early. A silent box therefore costs at most 34-46 ms an
 * exchange, and a Logo loop that polls a switch stays responsive.
 */
#include "port.h"

#include <windows.h>

port_t port_open(const char* name)
{
    /* exclusive and synchronous; the name goes to CreateFileA as it is */
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return no_port;

    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = 5;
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
        ok = SetCommState(h, &dcb) != 0;
    }
    if (ok)
        ok = SetCommTimeouts(h, &timeouts) != 0;   /* 3. bounded exchanges */
    if (!ok) {
        CloseHandle(h);
        return no_port;
    }
    static_assert(sizeof(port_t) >= sizeof(HANDLE), "handle fits");
    return static_cast<port_t>(h);
}

void port_close(port_t port)
{
    if (port != no_port)
        CloseHandle(static_cast<HANDLE>(port));
}

size_t port_exchange(port_t port, const uint8_t* request, size_t request_size,
                     uint8_t* reply, size_t reply_size)
{
    HANDLE h = static_cast<HANDLE>(port);
    /* A late or partial answer of an earlier exchange may still sit in the
       receive queue; read as the start of this reply it would shift every
       reading after it. */
    PurgeComm(h, PURGE_RXCLEAR);
    DWORD written = 0;
    WriteFile(h, request, static_cast<DWORD>(request_size), &written, nullptr);
    DWORD read = 0;
    if (!ReadFile(h, reply, static_cast<DWORD>(reply_size), &read, nullptr))
        return 0;
    return read;
}
