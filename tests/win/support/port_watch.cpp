/*
 * The port watch; see port_watch.h. Process-wide state: the driver runs on
 * the test's thread, and so does every call here.
 */
#include "port_watch.h"

#include <map>

#include "ascii_case.h"
#include "import_patch.h"

namespace {

/* The COM port number a name opens, -1 for a name that is no COM port.
   "COM0" is one, though no port has that number. */
/* the name as Windows compares it: upper case, without "\\.\" */
std::string device_name(const std::string& name)
{
    std::string n;
    for (char c : name)
        n += ascii_upper(c);
    if (n.compare(0, 4, "\\\\.\\") == 0)
        n.erase(0, 4);
    if (!n.empty() && n.back() == ':')
        n.pop_back();
    return n;
}

/* the other devices a prefix may link to the machine's own: printer ports
   and their old names */
bool other_machine_device(const std::string& name)
{
    const std::string n = device_name(name);
    if (n == "AUX" || n == "PRN")
        return true;
    return n.size() > 3 && n.compare(0, 3, "LPT") == 0 &&
           n.find_first_not_of("0123456789", 3) == std::string::npos;
}

int com_port(const std::string& name)
{
    const std::string n = device_name(name);
    if (n.compare(0, 3, "COM") != 0)
        return -1;
    int value = 0;
    size_t i = 3;
    for (; i < n.size() && n[i] >= '0' && n[i] <= '9' && value < 100000; ++i)
        value = value * 10 + (n[i] - '0');
    if (i == 3 || i < n.size())
        return -1;
    return value;
}

typedef HANDLE (WINAPI* create_file_fn)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
typedef BOOL (WINAPI* close_handle_fn)(HANDLE);
typedef HANDLE (WINAPI* create_mutex_fn)(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR);

create_file_fn real_create_file;
close_handle_fn real_close_handle;
create_mutex_fn real_create_mutex;

std::vector<watched_open> opens;
std::vector<watched_close> closes;
std::vector<watched_lock> locks;
std::map<HANDLE, size_t> open_locks;   /* handle -> its place in locks */
std::map<HANDLE, std::string> open_handles;   /* handle -> name it was opened by */
std::vector<unsigned> held_by_others;
std::map<unsigned, unsigned> redirections;
unsigned long calls_seen;   /* opens and closes, for their order */

/* the ports of the test prefix: the box's line (COM5 and its second name
   COM7), the simulator's control channel (COM6), a device that is no port
   (COM8) */
bool simulated(unsigned port)
{
    return port >= 5 && port <= 8;
}

bool held(unsigned port)
{
    for (unsigned p : held_by_others)
        if (p == port)
            return true;
    for (const auto& h : open_handles)
        if (com_port_number(h.second) == port)
            return true;
    return false;
}

HANDLE fail(watched_open& record, DWORD error)
{
    record.error = error;
    record.order = ++calls_seen;
    opens.push_back(record);
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

HANDLE WINAPI watch_create_file(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD how,
                                DWORD flags, HANDLE tmpl)
{
    watched_open record{name ? name : "<null>", access, share, how, flags, INVALID_HANDLE_VALUE, 0, 0};
    const int number = name ? com_port(name) : -1;
    const unsigned port = number > 0 ? static_cast<unsigned>(number) : 0;
    std::string target = record.name;
    if (name && other_machine_device(name))
        return fail(record, ERROR_FILE_NOT_FOUND);
    if (number >= 0) {
        if (share == 0 && held(port))
            return fail(record, ERROR_ACCESS_DENIED);
        const auto r = redirections.find(port);
        const unsigned to = r != redirections.end() ? r->second : port;
        if (!simulated(to))
            return fail(record, ERROR_FILE_NOT_FOUND);   /* never a device of this machine */
        if (to != port)
            target = "\\\\.\\COM" + std::to_string(to);
    }
    const HANDLE h = real_create_file(name ? target.c_str() : nullptr, access, share, sa, how, flags, tmpl);
    if (h == INVALID_HANDLE_VALUE)
        return fail(record, GetLastError());
    record.handle = h;
    record.order = ++calls_seen;
    opens.push_back(record);
    open_handles[h] = record.name;
    return h;
}

HANDLE WINAPI watch_create_mutex(LPSECURITY_ATTRIBUTES sa, BOOL owned, LPCSTR name)
{
    const HANDLE h = real_create_mutex(sa, owned, name);
    const DWORD error = GetLastError();
    locks.push_back({name ? name : "<null>", h, error, ++calls_seen, 0});
    if (h != nullptr)
        open_locks[h] = locks.size() - 1;
    SetLastError(error);
    return h;
}

BOOL WINAPI watch_close_handle(HANDLE h)
{
    const auto lock = open_locks.find(h);
    if (lock != open_locks.end()) {
        if (lock->second < locks.size())
            locks[lock->second].close_order = ++calls_seen;
        open_locks.erase(lock);
        return real_close_handle(h);
    }
    const auto known = open_handles.find(h);
    closes.push_back({h, known != open_handles.end() ? known->second : std::string(), ++calls_seen});
    if (known != open_handles.end())
        open_handles.erase(known);
    return real_close_handle(h);
}

}

unsigned com_port_number(const std::string& name)
{
    const int port = com_port(name);
    return port > 0 ? static_cast<unsigned>(port) : 0;
}

bool watch_ports(HMODULE module)
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    real_create_file = reinterpret_cast<create_file_fn>(GetProcAddress(kernel, "CreateFileA"));
    real_close_handle = reinterpret_cast<close_handle_fn>(GetProcAddress(kernel, "CloseHandle"));
    real_create_mutex = reinterpret_cast<create_mutex_fn>(GetProcAddress(kernel, "CreateMutexA"));
    patch_import(module, "KERNEL32.dll", "CreateMutexA", reinterpret_cast<void*>(watch_create_mutex));
    const bool create = patch_import(module, "KERNEL32.dll", "CreateFileA", reinterpret_cast<void*>(watch_create_file));
    const bool close = patch_import(module, "KERNEL32.dll", "CloseHandle", reinterpret_cast<void*>(watch_close_handle));
    return create || close;
}

void port_watch_reset()
{
    opens.clear();
    closes.clear();
    /* a lock still open stays known, so that its close is no port close;
       its record goes */
    for (auto& l : open_locks)
        l.second = static_cast<size_t>(-1);
    locks.clear();
    held_by_others.clear();
    redirections.clear();
}

const std::vector<watched_open>& port_opens()
{
    return opens;
}

const std::vector<watched_lock>& port_locks()
{
    return locks;
}

const std::vector<watched_close>& port_closes()
{
    return closes;
}

std::vector<HANDLE> closed_handles()
{
    std::vector<HANDLE> h;
    for (const watched_close& c : closes)
        h.push_back(c.handle);
    return h;
}

std::vector<std::string> opened_names()
{
    std::vector<std::string> n;
    for (const watched_open& o : opens)
        n.push_back(o.name);
    return n;
}

bool port_held(const char* port)
{
    const unsigned number = com_port_number(port);
    for (const auto& h : open_handles)
        if (com_port_number(h.second) == number)
            return true;
    return false;
}

void hold_port(const char* port)
{
    held_by_others.push_back(com_port_number(port));
}

void redirect_port(const char* from, const char* to)
{
    redirections[com_port_number(from)] = com_port_number(to);
}
