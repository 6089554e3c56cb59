/*
 * Turns lengths given at 96 dpi into pixels at another DPI and supplies the font and outer window
 * size to match. The DPI-aware user32 calls are looked up at run time, and where one is absent or
 * fails, an older call takes over, with the screen's DPI as the base.
 */
#include "dpi_scale.h"

namespace {

// Null if this Windows lacks the function; importing it directly would keep the program from
// starting there.
FARPROC user32_call(const char* name)
{
    return GetProcAddress(GetModuleHandleA("user32.dll"), name);
}

UINT screen_dpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}

UINT window_dpi(HWND window)
{
    typedef UINT(WINAPI * dpi_for_window_fn)(HWND);
    const auto dpi_for_window = reinterpret_cast<dpi_for_window_fn>(reinterpret_cast<void*>(user32_call("GetDpiForWindow")));
    const UINT dpi = dpi_for_window && window ? dpi_for_window(window) : 0;
    return dpi ? dpi : screen_dpi();
}

// MulDiv rounds to the nearest pixel: 30 at 120 dpi is 37.5 and becomes 38.
int scaled(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), 96); }

// The caller owns the font and must release it with DeleteObject.
HFONT message_font(UINT dpi)
{
    typedef BOOL(WINAPI * parameters_for_dpi_fn)(UINT, UINT, PVOID, UINT, UINT);
    const auto parameters_for_dpi =
        reinterpret_cast<parameters_for_dpi_fn>(reinterpret_cast<void*>(user32_call("SystemParametersInfoForDpi")));
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (parameters_for_dpi && parameters_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return CreateFontIndirectW(&metrics.lfMessageFont);
    /* the font as the system gives it, at the screen's DPI */
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The metrics are for the screen's DPI, so that is the divisor, not 96: a height of -15 on a
    // 120 dpi screen becomes -18 at 144.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                            static_cast<int>(screen_dpi()));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

RECT window_rect_for(RECT client, DWORD style, UINT dpi)
{
    typedef BOOL(WINAPI * adjust_for_dpi_fn)(LPRECT, DWORD, BOOL, DWORD, UINT);
    const auto adjust_for_dpi =
        reinterpret_cast<adjust_for_dpi_fn>(reinterpret_cast<void*>(user32_call("AdjustWindowRectExForDpi")));
    // The fallback takes no DPI, so its frame thickness does not follow dpi.
    if (!adjust_for_dpi || !adjust_for_dpi(&client, style, FALSE, 0, dpi))
        AdjustWindowRect(&client, style, FALSE);
    return client;
}
