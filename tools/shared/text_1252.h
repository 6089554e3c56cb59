/*
 * The tools' texts are code page 1252, like the drivers' messages.
 * Windows are given them as UTF-16, converted from 1252 whatever the PC's
 * own ANSI code page is, so the umlauts always come out right.
 */
#ifndef TEXT_1252_H
#define TEXT_1252_H

#include <string>

#include <windows.h>

void set_text(HWND window, const std::string& text);
std::string get_text(HWND window);
std::wstring wide(const std::string& text);

/* Windows' own text for an error code, in code page 1252 */
std::string windows_error_text(DWORD error);

#endif
