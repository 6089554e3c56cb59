// Every page at 100, 125, 150 and 200 % (96, 120, 144 and 192 dpi), as
// Windows tells a per-monitor aware window of its monitor's scaling
// (WM_DPICHANGED): no control's text is cut. A single line must fit its
// control's width (GetTextExtentPoint32 in the control's own font), a
// text that wraps its control's height (DrawText with DT_CALCRECT), and
// each control lies inside the window's client area.
#include "check_window_fixture.h"

#include <string>
#include <vector>

namespace check_window_testing {
namespace {

std::string narrow(const std::wstring& text)
{
    std::string out(text.size() * 2 + 1, '\0');
    const int n = WideCharToMultiByte(1252, 0, text.c_str(), static_cast<int>(text.size()), &out[0],
                                      static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::wstring window_text(HWND h)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(h, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::wstring class_of(HWND h)
{
    wchar_t name[64] = L"";
    GetClassNameW(h, name, 64);
    return name;
}

/* what of the control's text does not fit, or empty */
std::string cut_text(HWND h, UINT dpi)
{
    std::wstring text = window_text(h);
    const std::wstring cls = class_of(h);
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    if (text.empty() || (cls != L"Static" && cls != L"STATIC" && cls != L"Button" && cls != L"BUTTON"))
        return "";
    RECT client;
    GetClientRect(h, &client);
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
    const auto scaled = [dpi](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
    std::string cut;
    const std::string name = "\"" + narrow(text) + "\" (" + narrow(cls) + ")";
    const LONG kind = style & BS_TYPEMASK;
    if (cls == L"Static" || cls == L"STATIC") {
        /* SS_LEFT wraps at word ends: each word must fit across, all lines down */
        RECT need = {0, 0, client.right, 0};
        DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        if (need.right > client.right || need.bottom > client.bottom)
            cut = name + " needs " + std::to_string(need.right) + "x" + std::to_string(need.bottom) + ", has " +
                  std::to_string(client.right) + "x" + std::to_string(client.bottom);
    } else {
        SIZE extent = {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        int room = client.right;
        if (kind == BS_GROUPBOX)
            room -= scaled(16);   /* the frame's corner on either side of the title */
        else if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
                 kind == BS_AUTORADIOBUTTON)
            room -= scaled(13) + metrics.tmAveCharWidth / 2 + scaled(2);   /* the box and the gap after it */
        else
            room -= 2 * (GetSystemMetrics(SM_CXEDGE) + scaled(3));   /* the button's edge and its focus frame */
        const int height = kind == BS_GROUPBOX ? client.bottom : client.bottom - 2;
        if (extent.cx > room || metrics.tmHeight > height)
            cut = name + " needs " + std::to_string(extent.cx) + "x" + std::to_string(metrics.tmHeight) + ", has " +
                  std::to_string(room) + "x" + std::to_string(height);
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return cut;
}

TEST_F(check_window_test, no_text_is_cut_at_any_scaling)
{
    for (UINT dpi : {96u, 120u, 144u, 192u}) {
        RECT at;
        GetWindowRect(window, &at);
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&at));
        /* the window's client area for the layout at this DPI; a screen
           smaller than the window (the headless test's) holds less of it */
        const RECT client = {0, 0, MulDiv(680, static_cast<int>(dpi), 96), MulDiv(560, static_cast<int>(dpi), 96)};
        RECT got;
        GetClientRect(window, &got);
        if (GetSystemMetrics(SM_CXSCREEN) > client.right + 40 && GetSystemMetrics(SM_CYSCREEN) > client.bottom + 80)
            EXPECT_TRUE(got.right == client.right && got.bottom == client.bottom)
                << dpi << " dpi: " << got.right << "x" << got.bottom;
        for (int p = 0; p < page_count; ++p) {
            select_page(static_cast<check_page>(p));
            std::vector<HWND> shown;
            for (HWND h = GetWindow(window, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
                if (IsWindowVisible(h))
                    shown.push_back(h);
            ASSERT_GT(shown.size(), 2u);
            for (HWND h : shown) {
                const std::string cut = cut_text(h, dpi);
                EXPECT_EQ(cut, "") << "page " << p << " at " << dpi << " dpi";
                RECT r;
                GetWindowRect(h, &r);
                MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                    << "\"" << narrow(window_text(h)) << "\" on page " << p << " at " << dpi << " dpi lies outside the window";
            }
        }
    }
}

/* the search page's label at 125 %, where the unscaled layout cut it to
   „Interface“ */
TEST_F(check_window_test, the_search_pages_label_is_whole_at_125_percent)
{
    RECT at;
    GetWindowRect(window, &at);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&at));
    select_page(page_search);
    HWND label = nullptr;
    for (HWND h = GetWindow(window, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsWindowVisible(h) && window_text(h) == L"Interface an:")
            label = h;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(cut_text(label, 120), "");
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), sizeof font, &font);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    EXPECT_NEAR(font.lfHeight, MulDiv(metrics.lfMessageFont.lfHeight, 120, 96), 1) << "the font scales too";
}

}
}
