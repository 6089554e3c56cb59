#include "message_catcher.h"

#include <string.h>

#include <string>

#include <windows.h>

namespace {

message_catcher* active;

/* at activation the box itself may not be shown yet, so look at the
   item's own style rather than IsWindowVisible */
bool visible_item(HWND box, int id)
{
    HWND item = GetDlgItem(box, id);
    return item && (GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE);
}

bool is_dialog(HWND window)
{
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    return strcmp(name, "#32770") == 0;
}

/* the icon control may be there without an icon in it */
bool shows_icon(HWND box, int id)
{
    HWND item = GetDlgItem(box, id);
    return visible_item(box, id) && SendMessageA(item, STM_GETICON, 0, 0) != 0;
}

LRESULT CALLBACK on_cbt(int code, WPARAM wparam, LPARAM lparam)
{
    HWND box = reinterpret_cast<HWND>(wparam);
    /* a box can be activated more than once before our OK reaches it */
    if (code == HCBT_ACTIVATE && active && is_dialog(box) && !GetPropA(box, "message_caught")) {
        SetPropA(box, "message_caught", reinterpret_cast<HANDLE>(1));
        char buffer[1024];
        caught_message m;
        GetWindowTextA(box, buffer, sizeof buffer);
        m.caption = buffer;
        /* the text whole, however long (a failed start names a path of
           up to a thousand characters) */
        HWND text = GetDlgItem(box, 0xFFFF);
        const int length = text ? GetWindowTextLengthA(text) : 0;
        if (length > 0) {
            std::string t(static_cast<size_t>(length) + 1, '\0');
            const int got = GetWindowTextA(text, &t[0], length + 1);
            t.resize(got > 0 ? static_cast<size_t>(got) : 0);
            m.text = t;
        }
        m.has_owner = GetWindow(box, GW_OWNER) != nullptr;
        m.ok_only = visible_item(box, IDOK) && !visible_item(box, IDCANCEL) && !visible_item(box, IDYES) &&
                    !visible_item(box, IDNO) && !visible_item(box, IDABORT) && !visible_item(box, IDRETRY) &&
                    !visible_item(box, IDIGNORE);
        /* the icon's static control: 0x14 on Windows, stc1 (0x440) in Wine */
        m.has_icon = shows_icon(box, 0x14) || shows_icon(box, 0x440);
        active->messages.push_back(m);
        PostMessageA(box, WM_COMMAND, active->answer, 0);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

}

message_catcher::message_catcher() : previous(active)
{
    active = this;
    hook = SetWindowsHookExA(WH_CBT, on_cbt, nullptr, GetCurrentThreadId());
}

message_catcher::~message_catcher()
{
    UnhookWindowsHookEx(static_cast<HHOOK>(hook));
    active = previous;
}
