/*
 * The window's scale. The program declares itself per-monitor DPI aware
 * (its manifest), so Windows draws it unstretched at every display
 * scaling, and the window lays itself out for the DPI of the monitor it is
 * on: each position and size is given at 96 dpi and scaled, and the font
 * is the system's message font at that DPI. The per-monitor calls exist
 * from Windows 10 on; they are looked up at run time, and without them the
 * screen's DPI (GetDeviceCaps LOGPIXELSX) holds for every monitor.
 */
#ifndef DPI_SCALE_H
#define DPI_SCALE_H

#include <windows.h>

/* the DPI window is shown at (96 at 100 %) */
UINT window_dpi(HWND window);

/* a length given at 96 dpi, at dpi */
int scaled(int length, UINT dpi);

/* the system's message font at dpi; the caller deletes it */
HFONT message_font(UINT dpi);

/* the outer size of a window of style with a client area of client */
RECT window_rect_for(RECT client, DWORD style, UINT dpi);

#endif
