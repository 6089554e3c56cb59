/*
 * Converting between the program's code page 1252 texts and the wide
 * texts the window controls hold.
 */
#include "text_1252.h"

std::wstring wide(const std::string& text)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered before it is
    // called.
    if (text.empty())
        return std::wstring();
    // This first call only measures. With the length passed explicitly no terminator is counted,
    // so "COM3" gives n = 4.
    const int n = MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

void set_text(HWND window, const std::string& text)
{
    // The temporary wide string lives until the call returns, so its pointer stays valid.
    SetWindowTextW(window, wide(text).c_str());
}

std::string get_text(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    // One extra place for the null GetWindowTextW writes: "COM3" needs 5, and the resize below
    // cuts it back to 4.
    std::wstring w(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(window, &w[0], length + 1);
    w.resize(static_cast<size_t>(length));
    if (w.empty())
        return std::string();
    // Characters that 1252 lacks are replaced by a similar one or the default character, not
    // reported.
    const int n = WideCharToMultiByte(1252, 0, w.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(1252, 0, w.data(), length, &out[0], n, nullptr, nullptr);
    return out;
}

std::string windows_error_text(DWORD error)
{
    wchar_t buffer[512];
    /* German where Windows has it, else the PC's own language */
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // No arguments are passed, so IGNORE_INSERTS must leave placeholders such as %1 in the text as
    // they are.
    DWORD n = FormatMessageW(flags, nullptr, error, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), buffer, 512, nullptr);
    if (n == 0)
        n = FormatMessageW(flags, nullptr, error, 0, buffer, 512, nullptr);
    if (n == 0)
        return "Fehler " + std::to_string(error);
    // System messages usually end in CR LF, which is trimmed here.
    std::wstring w(buffer, n);
    while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' '))
        w.pop_back();
    const int m = WideCharToMultiByte(1252, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(1252, 0, w.data(), static_cast<int>(w.size()), &out[0], m, nullptr, nullptr);
    return out;
}
