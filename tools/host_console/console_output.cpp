/*
 * Printing; see console_output.h. A console takes UTF-16 (WriteConsoleW),
 * whatever its code page; anything else gets UTF-8 bytes through WriteFile,
 * which is what a Linux terminal or file behind Wine expects too.
 */
#include "console_output.h"

#include <vector>

#include <windows.h>

namespace {

// Sends text to standard output, converting it to UTF-16 first and choosing the final form by what
// the handle is. print_line and print_text both go through write_out, which calls to_wide and then
// writes either to a console or, as UTF-8, to a file or pipe. Without a usable output handle the
// text is dropped silently.
std::wstring to_wide(const std::string& text, text_encoding encoding)
{
    if (text.empty())
        return std::wstring();
    const int size = static_cast<int>(text.size());
    if (encoding == text_encoding::utf8_or_cp1252) {
        // With this flag the call returns 0 for bytes that are not valid UTF-8, and the text falls
        // through to code page 1252. A lone 0xFC is such a case and becomes a u umlaut.
        const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
        if (n > 0) {
            std::wstring wide(static_cast<size_t>(n), L'\0');
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], n);
            return wide;
        }
    }
    const int n = MultiByteToWideChar(1252, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(1252, 0, text.data(), size, &wide[0], n);
    return wide;
}

void write_out(const std::string& text, text_encoding encoding)
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return;
    const std::wstring wide = to_wide(text, encoding);
    DWORD mode, written;
    // GetConsoleMode succeeds only for a console handle, which makes it the test for redirected
    // output.
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const int wide_size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
    std::vector<char> bytes(static_cast<size_t>(n) + 1);
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, bytes.data(), n, nullptr, nullptr);
    WriteFile(out, bytes.data(), static_cast<DWORD>(n), &written, nullptr);
}

}

void print_line(const std::string& text, text_encoding encoding)
{
    write_out(text + "\n", encoding);
}

void print_text(const std::string& text, text_encoding encoding)
{
    write_out(text, encoding);
}
