/*
 * The window's frame: its class, the strip of tabs, the window procedure,
 * one turn of the message loop, and what one page carries over to another
 * (the ports a search found). The pages, each with its controls, its
 * handlers and its state, are in page_*.cpp (pages.h); the frame shows one
 * at a time and hands each click to the page it belongs to. Everything the
 * Live page switches on is switched off when the page is left, on Escape,
 * when the window closes and when Windows ends the session. The pages give
 * their controls' places at 96 dpi; the frame keeps them and lays every
 * control out afresh, with the font for it, at the DPI of the monitor the
 * window is on (dpi_scale.h).
 */
#include "check_window.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "dpi_scale.h"
#include "page_frame.h"
#include "pages.h"
#include "search_worker.h"
#include "text_1252.h"

namespace {

const wchar_t window_class[] = L"InterfacePruefung";
const char* const page_titles[page_count] = {"Einstellungen", "Suchen", "Übernehmen", "Live", "USB", "Installieren"};
const char* const page_names[page_count] = {"einstellungen", "suchen", "uebernehmen", "live", "usb", "installieren"};
const page_calls* const pages[page_count] = {&settings_page_calls, &search_page_calls, &apply_page_calls,
                                             &live_page_calls,     &usb_page_calls,    &install_page_calls};

/* a control and its place at 96 dpi */
struct placed_control {
    HWND window;
    RECT at_96;
};

const DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

struct frame_state {
    HWND main = nullptr;
    HWND tab = nullptr;
    HFONT font = nullptr;
    UINT dpi = 96;
    std::vector<placed_control> placed;   /* the tabs and every page's controls */
    std::vector<HWND> controls[page_count];
    check_page page = page_settings;
    std::string found_port;                 /* the port chosen among those a box answered on */
    std::vector<std::string> found_ports;   /* every port a box answered on */
} state;

void show_page(check_page page)
{
    if (state.page == page_live && page != page_live)
        live_page_stop();
    state.page = page;
    for (int p = 0; p < page_count; ++p)
        for (HWND h : state.controls[p])
            ShowWindow(h, p == page ? SW_SHOW : SW_HIDE);
    if (pages[page]->shown)
        pages[page]->shown();
}

/* every control in its place and with its font at dpi */
void lay_out(UINT dpi)
{
    state.dpi = dpi;
    HFONT old = state.font;
    state.font = message_font(dpi);
    for (const placed_control& c : state.placed) {
        SetWindowPos(c.window, nullptr, scaled(c.at_96.left, dpi), scaled(c.at_96.top, dpi),
                     scaled(c.at_96.right - c.at_96.left, dpi), scaled(c.at_96.bottom - c.at_96.top, dpi),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), TRUE);
    }
    if (old)
        DeleteObject(old);
}

/* the window's outer size for its client area at dpi */
SIZE window_size(UINT dpi)
{
    const RECT r = window_rect_for({0, 0, scaled(window_width, dpi), scaled(window_height, dpi)}, window_style, dpi);
    return {r.right - r.left, r.bottom - r.top};
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DPICHANGED: {
        /* moved to a monitor of another scaling, or the scaling changed:
           where Windows suggests, at the size for the new DPI */
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        const UINT dpi = LOWORD(wparam);
        lay_out(dpi);
        const SIZE size = window_size(dpi);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_COMMAND:
        for (const page_calls* p : pages)
            if (p->command && p->command(LOWORD(wparam), HIWORD(wparam)))
                break;
        return 0;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header->idFrom == id_tab && header->code == TCN_SELCHANGE)
            show_page(static_cast<check_page>(SendMessageW(state.tab, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    case WM_KEYDOWN:
        if (wparam == VK_ESCAPE)
            live_page_off();
        return 0;
    case WM_QUERYENDSESSION:
        live_page_off();
        return TRUE;
    case WM_ENDSESSION:
        if (wparam)
            live_page_stop();
        return 0;
    case WM_CLOSE:
        live_page_stop();
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        search_cancel();   /* its worker closes the port it is at and ends */
        live_page_stop();
        if (state.font)
            DeleteObject(state.font);
        state = frame_state();
        PostQuitMessage(0);
        return 0;
    }
    for (const page_calls* p : pages)
        if (p->message && p->message(message, wparam, lparam))
            return 0;
    return DefWindowProcW(window, message, wparam, lparam);
}

}

HWND create_check_window(HINSTANCE instance, check_page start_page, bool run_action)
{
    WNDCLASSEXW c = {};
    c.cbSize = sizeof c;
    c.lpfnWndProc = window_procedure;
    c.hInstance = instance;
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszClassName = window_class;
    c.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    RegisterClassExW(&c);

    /* made at 96 dpi, then sized for the DPI of the monitor it came up on */
    const SIZE at_96 = window_size(96);
    state.main = CreateWindowExW(0, window_class, wide("Interface-Prüfung").c_str(), window_style, CW_USEDEFAULT,
                                 CW_USEDEFAULT, at_96.cx, at_96.cy, nullptr, nullptr, instance, nullptr);
    if (!state.main)
        return nullptr;
    state.dpi = window_dpi(state.main);
    state.font = message_font(state.dpi);
    const SIZE size = window_size(state.dpi);
    SetWindowPos(state.main, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    /* a strip of tabs only: the pages lie on the window's own background,
       as dialog controls expect */
    const RECT tab_at_96 = {4, 4, window_width - 4, 30};
    state.tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                scaled(tab_at_96.left, state.dpi), scaled(tab_at_96.top, state.dpi),
                                scaled(tab_at_96.right - tab_at_96.left, state.dpi),
                                scaled(tab_at_96.bottom - tab_at_96.top, state.dpi), state.main,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_tab)), instance, nullptr);
    state.placed.push_back({state.tab, tab_at_96});
    SendMessageW(state.tab, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), TRUE);
    for (int p = 0; p < page_count; ++p) {
        std::wstring title = wide(page_titles[p]);
        TCITEMW t = {};
        t.mask = TCIF_TEXT;
        t.pszText = &title[0];
        SendMessageW(state.tab, TCM_INSERTITEMW, p, reinterpret_cast<LPARAM>(&t));
    }
    for (const page_calls* p : pages)
        p->make();
    /* the pages' controls lie above the tab control, in the order they
       were made: a group of radio buttons runs in that order from one
       WS_GROUP control to the next, so each motor's three stay a group of
       their own (put on top one by one, the order would be reversed) */
    for (int p = page_count - 1; p >= 0; --p)
        for (auto h = state.controls[p].rbegin(); h != state.controls[p].rend(); ++h)
            SetWindowPos(*h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    state.page = start_page;
    SendMessageW(state.tab, TCM_SETCURSEL, start_page, 0);
    show_page(start_page);
    ShowWindow(state.main, SW_SHOWNORMAL);
    UpdateWindow(state.main);
    if (run_action && pages[start_page]->action)
        pages[start_page]->action();
    return state.main;
}

void carry_over(const start_options& options)
{
    if (!state.main || !options.restarted)
        return;
    for (const page_calls* p : pages)
        if (p->carry_over)
            p->carry_over(options);
}

bool check_run_once(DWORD wait_ms)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            return false;
        /* Escape switches everything off whichever control has the focus */
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && state.main) {
            live_page_off();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (live_page_tick())
        return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, wait_ms, QS_ALLINPUT);
    return true;
}

check_page current_page() { return state.page; }

void select_page(check_page page)
{
    SendMessageW(state.tab, TCM_SETCURSEL, page, 0);
    NMHDR header = {state.tab, static_cast<UINT_PTR>(id_tab), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(state.main, WM_NOTIFY, id_tab, reinterpret_cast<LPARAM>(&header));
}

std::string control_text(int id) { return get_text(control(id)); }

check_page page_from_command_line(const char* command_line, bool* run_action)
{
    *run_action = false;
    /* the first /seite: word; a folder handed over in quotes is no option */
    for (const std::string& word : command_words(command_line ? command_line : "")) {
        if (word.compare(0, 7, "/seite:") != 0)
            continue;
        const std::string rest = word.substr(7);
        for (int p = 0; p < page_count; ++p)
            if (rest.compare(0, strlen(page_names[p]), page_names[p]) == 0) {
                *run_action = true;
                return static_cast<check_page>(p);
            }
        return page_settings;
    }
    return page_settings;
}

/* ---- what the frame offers its pages (page_frame.h) ---- */

HWND main_window() { return state.main; }

HWND control(int id) { return GetDlgItem(state.main, id); }

void set_text(int id, const std::string& text) { set_text(control(id), text); }

HWND add_control(check_page page, const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w,
                 int h, int id, DWORD ex_style)
{
    const UINT dpi = state.dpi;
    HWND made = CreateWindowExW(ex_style, cls, wide(text).c_str(), WS_CHILD | style, scaled(x, dpi), scaled(y, dpi),
                                scaled(w, dpi), scaled(h, dpi), state.main,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), TRUE);
    state.controls[page].push_back(made);
    state.placed.push_back({made, {x, y, x + w, y + h}});
    return made;
}

HWND add_button(check_page page, const std::string& text, int x, int y, int w, int id)
{
    return add_control(page, L"BUTTON", text, WS_TABSTOP | BS_PUSHBUTTON, x, y, w, 26, id);
}

HWND add_report(check_page page, int y, int id)
{
    return add_control(page, L"EDIT", "", WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 12, y,
                       full_width, window_height - y - 16, id, WS_EX_CLIENTEDGE);
}

const char* page_name(check_page page) { return page_names[page]; }

const std::vector<std::string>& found_ports() { return state.found_ports; }

const std::string& found_port() { return state.found_port; }

void set_found_ports(const std::vector<std::string>& ports)
{
    state.found_ports = ports;
    state.found_port.clear();
}

void choose_found_port(const std::string& port)
{
    state.found_port = port;
    for (const page_calls* p : pages)
        if (p->port_found)
            p->port_found(port);
}
