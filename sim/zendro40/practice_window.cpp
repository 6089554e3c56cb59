/*
 * The practice box's window, on its own thread with its own message loop,
 * so that it stays live while the host is busy in a long pause or a tight
 * loop. The eight outputs show their direction (an arrow to the left or
 * to the right, greyed "aus" when off); the eight switches are check
 * boxes, ticked while closed; the two analog inputs are sliders with
 * their numbers. The layout and the German texts are the dialog in
 * practice_box.rc. The window reads and changes the box's state only under
 * the lock, and never waits for the host's thread.
 */
#include <string.h>
#include <wchar.h>

#include <windows.h>

#include "practice_box.h"
#include "practice_box_resource.h"

namespace {

const char* const direction_words[3] = {"aus", "links", "rechts"};
const int slider_page = 64;
/* The USB driver closes the interface just before it opens it again, in
   one vorbereitung, so a close takes the window away only if no open has
   followed by then. Long against those microseconds, short to a person. */
const UINT close_grace = 500;   /* ms */
const UINT_PTR close_timer = 1;

/* The box goes with its window: switched off, no interface, and the next
   open makes a new window. Decided under the lock, so that an open sees
   either this window or none. */
bool switch_off(HWND window, bool only_if_closed)
{
    box_locked lock;
    if (box_window != window || (only_if_closed && box.open))
        return false;
    sim_power_off(box);
    box_window = nullptr;
    return true;
}

/* The output controls carry their direction as their text and are greyed
   (disabled) while off, so that what is drawn can be read back. */
void show_outputs(HWND window)
{
    int directions[sim_outputs];
    {
        box_locked lock;
        refresh_posted = false;
        for (int n = 1; n <= sim_outputs; ++n)
            directions[n - 1] = sim_direction(box, n);
    }
    for (int n = 1; n <= sim_outputs; ++n) {
        const HWND item = GetDlgItem(window, IDC_OUTPUT_1 + n - 1);
        const char* word = direction_words[directions[n - 1] % 3];
        char now[16];
        GetWindowTextA(item, now, sizeof now);
        if (strcmp(now, word) == 0)
            continue;
        SetWindowTextA(item, word);
        EnableWindow(item, directions[n - 1] != 0);
        InvalidateRect(item, nullptr, TRUE);
    }
}

/* a filled arrow, as high as the text line, pointing the motor's way */
void draw_arrow(HDC dc, const RECT& r, bool to_the_left)
{
    const int h = r.bottom - r.top;
    const int w = h * 3 / 2;
    const int mid = r.top + h / 2;
    const int head = h / 2 + 1;
    const int shaft = h / 5 + 1;
    POINT p[7];
    if (to_the_left) {
        const int x = r.left + 1;
        p[0] = {x, mid};
        p[1] = {x + head, r.top};
        p[2] = {x + head, mid - shaft};
        p[3] = {x + w, mid - shaft};
        p[4] = {x + w, mid + shaft};
        p[5] = {x + head, mid + shaft};
        p[6] = {x + head, r.bottom - 1};
    } else {
        const int x = r.left + 1 + w;
        p[0] = {x, mid};
        p[1] = {x - head, r.top};
        p[2] = {x - head, mid - shaft};
        p[3] = {x - w, mid - shaft};
        p[4] = {x - w, mid + shaft};
        p[5] = {x - head, mid + shaft};
        p[6] = {x - head, r.bottom - 1};
    }
    const HBRUSH green = CreateSolidBrush(RGB(0, 150, 0));
    const HGDIOBJ old_brush = SelectObject(dc, green);
    const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, p, 7);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(green);
}

void draw_output(const DRAWITEMSTRUCT& item)
{
    char text[16];
    GetWindowTextA(item.hwndItem, text, sizeof text);
    const HDC dc = item.hDC;
    RECT r = item.rcItem;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(item.hwndItem)) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        return;
    }
    RECT arrow = r;
    InflateRect(&arrow, 0, -1);
    draw_arrow(dc, arrow, strcmp(text, "links") == 0);
    r.left += (arrow.bottom - arrow.top) * 3 / 2 + 6;
    SetTextColor(dc, RGB(0, 110, 0));
    DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

void flip_switch(HWND window, int id)
{
    const bool closed = IsDlgButtonChecked(window, id) == BST_CHECKED;
    box_locked lock;
    sim_set_switch(box, id - IDC_INPUT_1 + 1, closed);
}

/* a slider moved, by mouse, keys or a message */
void move_slider(HWND window, HWND bar, int code, int thumb)
{
    const int channel = GetDlgCtrlID(bar) - IDC_ANALOG_0;
    if (channel != 0 && channel != 1)
        return;
    int at = GetScrollPos(bar, SB_CTL);
    switch (code) {
    case SB_LINELEFT: at -= 1; break;
    case SB_LINERIGHT: at += 1; break;
    case SB_PAGELEFT: at -= slider_page; break;
    case SB_PAGERIGHT: at += slider_page; break;
    case SB_LEFT: at = 0; break;
    case SB_RIGHT: at = sim_analog_max; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: at = thumb; break;
    default: return;
    }
    at = at < 0 ? 0 : at > sim_analog_max ? sim_analog_max : at;
    SetScrollPos(bar, SB_CTL, at, TRUE);
    SetDlgItemInt(window, IDC_ANALOG_VALUE_0 + channel, static_cast<UINT>(at), FALSE);
    box_locked lock;
    sim_set_knob(box, channel, at);
}

/* how far a box steps aside from one already on screen: down and to the
   left, by about a caption's height, so that both titles show */
const int step_aside = 32;

struct spot_check {
    HWND own;
    wchar_t caption[128];
    int x, y;
    bool taken;
};

/* a practice box of another program (each program has at most one) whose
   top left corner is at the spot. Its title is read without a message to
   its window: the host's own windows are among those looked at, and the
   host's thread is waiting for this one's window, in vorbereitung. */
BOOL CALLBACK look_at_window(HWND other, LPARAM context)
{
    auto* spot = reinterpret_cast<spot_check*>(context);
    if (other == spot->own || !IsWindowVisible(other))
        return TRUE;
    wchar_t caption[128] = L"";
    RECT r;
    InternalGetWindowText(other, caption, 128);
    if (wcscmp(caption, spot->caption) != 0 || !GetWindowRect(other, &r))
        return TRUE;
    if (r.left > spot->x - step_aside / 2 && r.left < spot->x + step_aside / 2 && r.top > spot->y - step_aside / 2 &&
        r.top < spot->y + step_aside / 2) {
        spot->taken = true;
        return FALSE;
    }
    return TRUE;
}

/* Top right of the screen, where it covers least of the host. Two programs
   each with its practice box (two Karvi windows, or Karvi and the console)
   would open theirs on the same spot, one hiding the other: the second
   steps aside. */
void place(HWND window)
{
    RECT work, own;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) || !GetWindowRect(window, &own))
        return;
    spot_check spot = {};
    spot.own = window;
    InternalGetWindowText(window, spot.caption, 128);
    spot.x = work.right - (own.right - own.left) - 16;
    spot.y = work.top + 16;
    for (int tries = 0; tries < 10; ++tries) {
        spot.taken = false;
        EnumWindows(look_at_window, reinterpret_cast<LPARAM>(&spot));
        if (!spot.taken || spot.y + step_aside + (own.bottom - own.top) > work.bottom ||
            spot.x - step_aside < work.left)
            break;
        spot.x -= step_aside;
        spot.y += step_aside;
    }
    SetWindowPos(window, nullptr, spot.x, spot.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK box_dialog(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        for (int channel = 0; channel < 2; ++channel) {
            const HWND bar = GetDlgItem(window, IDC_ANALOG_0 + channel);
            SetScrollRange(bar, SB_CTL, 0, sim_analog_max, FALSE);
            SetScrollPos(bar, SB_CTL, 0, TRUE);
        }
        place(window);
        return TRUE;
    case WM_DRAWITEM:
        draw_output(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
        return TRUE;
    case WM_COMMAND:
        /* Escape and Enter do nothing here: Escape ends the host's pause,
           and it must not switch the box off on the way */
        if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) >= IDC_INPUT_1 && LOWORD(wparam) <= IDC_INPUT_8)
            flip_switch(window, LOWORD(wparam));
        return TRUE;
    case WM_HSCROLL:
        move_slider(window, reinterpret_cast<HWND>(lparam), LOWORD(wparam), HIWORD(wparam));
        return TRUE;
    case msg_refresh:
        show_outputs(window);
        return TRUE;
    case msg_close:
        SetTimer(window, close_timer, close_grace, nullptr);
        return TRUE;
    case WM_TIMER:
        if (wparam == close_timer) {
            KillTimer(window, close_timer);
            if (switch_off(window, true))
                DestroyWindow(window);
        }
        return TRUE;
    case WM_CLOSE: /* the student switches the box off */
        DestroyWindow(window);
        return TRUE;
    case WM_DESTROY:
        switch_off(window, false);
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

}

HWND window_create(HMODULE module)
{
    const HWND window = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_PRACTICE_BOX), nullptr, box_dialog, 0);
    if (window) {
        show_outputs(window);
        ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    return window;
}

void window_run(HWND window)
{
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsWindow(window) && IsDialogMessageA(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
