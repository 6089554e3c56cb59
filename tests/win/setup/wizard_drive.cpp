/*
 * The wizard driver (see wizard_drive.h). Pages change on the program's
 * own thread, so each step is posted and then waited for by polling the
 * window, never by a fixed sleep alone.
 */
#include "wizard_drive.h"

namespace {

struct search {
    DWORD process;
    HWND found;
};

// Returning FALSE ends EnumWindows at the first match. The window must also have a control
// numbered 1, so another visible window of the same process is passed over.
BOOL CALLBACK take_window(HWND window, LPARAM data)
{
    search* s = reinterpret_cast<search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == s->process && IsWindowVisible(window) && GetDlgItem(window, 1)) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

struct text_search {
    std::string part;
    HWND found;
    std::string all;
    bool shown_only;
};

// Serves both searching and collecting, so it returns TRUE even after a match: found keeps the
// first hit while all goes on gathering the visible texts.
BOOL CALLBACK take_text(HWND window, LPARAM data)
{
    text_search* s = reinterpret_cast<text_search*>(data);
    const std::string text = wizard::text_of(window);
    if (!text.empty() && IsWindowVisible(window))
        s->all += text + "\n";
    // An empty part would be found at position 0 of any text, so it is ruled out and matches
    // nothing.
    if (!s->found && !s->part.empty() && text.find(s->part) != std::string::npos &&
        (!s->shown_only || IsWindowVisible(window)))
        s->found = window;
    return TRUE;
}

// done is a plain function pointer, so its lambdas can capture nothing and get their state through
// w and data. Only the sleeps count towards the limit: with 50 ms it checks at 0, 20 and 40, then
// once more at 60.
bool wait_until(bool (*done)(const wizard&, HWND), const wizard& w, HWND data, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (done(w, data))
            return true;
        Sleep(20);
    }
    return done(w, data);
}

}

bool wizard::start(const std::string& setup, const std::string& arguments)
{
    // CreateProcessA takes a writable command line, hence the own string; the quotes keep a path
    // with spaces together as the first argument.
    std::string line = "\"" + setup + "\" " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(setup.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process))
        return false;
    for (int waited = 0; waited < 30000 && !window; waited += 50) {
        search s = {process.dwProcessId, nullptr};
        EnumWindows(take_window, reinterpret_cast<LPARAM>(&s));
        window = s.found;
        if (!window)
            Sleep(50);
    }
    // A false from here can leave the setup running with its handles open, so end() is needed
    // after a failed start too.
    return window && wait_until([](const wizard& w, HWND) { return w.page() != nullptr; }, *this, nullptr, 10000);
}

HWND wizard::page() const
{
    // the page is the child dialog that NSIS creates for it
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        // "#32770" is the window class of Windows' standard dialogs. Between two pages none may be
        // visible, and the result is then null.
        if (std::string(name) == "#32770" && IsWindowVisible(child))
            return child;
    }
    return nullptr;
}

bool wizard::wait_for_next()
{
    return wait_until([](const wizard& w, HWND) { return IsWindowEnabled(GetDlgItem(w.window, 1)) != 0; }, *this,
                      nullptr, 60000);
}

bool wizard::next()
{
    if (!wait_for_next())
        return false;
    // Read before the click is posted, since the page may change at any moment after it.
    const HWND before = page();
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, 1)));
    // A null page is the gap between two pages and does not count as arrival; a destroyed window
    // does, as after the last button. A page that stays put gives false after 20 s.
    return wait_until([](const wizard& w, HWND old) { return !IsWindow(w.window) || (w.page() && w.page() != old); },
                      *this, before, 20000);
}

HWND wizard::find_text(HWND root, const std::string& part)
{
    text_search s = {part, nullptr, "", false};
    EnumChildWindows(root, take_text, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Texts come back in code page 1252, so "ü" is the one byte 0xFC, as the tests spell it. Anything
// past 2047 characters is cut off.
std::string wizard::text_of(HWND window)
{
    wchar_t wide[2048] = {};
    GetWindowTextW(window, wide, 2048);
    char text[4096] = {};
    WideCharToMultiByte(1252, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

HWND wizard::wait_for_text(const std::string& part) const
{
    /* shown, not only made: a page makes its controls before it is shown,
       and until then its other texts may still be missing and the page
       it replaces may still be the one shown */
    for (int waited = 0; waited < 30000; waited += 20) {
        text_search s = {part, nullptr, "", true};
        EnumChildWindows(window, take_text, reinterpret_cast<LPARAM>(&s));
        if (s.found)
            return s.found;
        Sleep(20);
    }
    return nullptr;
}

namespace {

struct box_search {
    DWORD process;
    HWND wizard;
    std::string part;
    HWND found;
};

BOOL CALLBACK take_box(HWND window, LPARAM data)
{
    box_search* s = reinterpret_cast<box_search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // The wizard's own window belongs to the same process and is left out by its handle. The part
    // is looked for in the box's child windows, not in its title.
    if (process == s->process && window != s->wizard && IsWindowVisible(window) &&
        wizard::find_text(window, s->part)) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

}

HWND wizard::wait_for_message_box(const std::string& part) const
{
    for (int waited = 0; waited < 20000; waited += 50) {
        box_search s = {process.dwProcessId, window, part, nullptr};
        EnumWindows(take_box, reinterpret_cast<LPARAM>(&s));
        if (s.found)
            return s.found;
        Sleep(50);
    }
    return nullptr;
}

void wizard::press(HWND box, int button)
{
    // Posted, not sent, so the caller is not blocked while the click is handled; it has to wait
    // for the effect itself.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

std::string wizard::page_texts() const
{
    text_search s = {"", nullptr, "", false};
    EnumChildWindows(window, take_text, reinterpret_cast<LPARAM>(&s));
    return s.all;
}

bool wizard::ended(DWORD milliseconds)
{
    return WaitForSingleObject(process.hProcess, milliseconds) == WAIT_OBJECT_0;
}

void wizard::end()
{
    if (process.hProcess) {
        if (!ended(0))
            TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        // Cleared so that a second call does nothing and no closed handle is used again.
        process = {};
    }
}
