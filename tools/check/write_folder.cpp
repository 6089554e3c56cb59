/*
 * The place of the write (write_folder.h). The file calls that follow
 * (ini_file.h, the driver's profile reader) take their paths in the
 * system's code page, as the driver does: a folder is taken only when its
 * name converts to it and back unchanged.
 */
#include "write_folder.h"

#include <windows.h>

#include "driver_ini.h"
#include "text_1252.h"

namespace {

struct handed_state {
    folder_option option;
};
handed_state handed;

/* in code page 1252 for the window, "?" for a letter it lacks */
std::string shown(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    /* no best fit: a letter shown as another would name another folder */
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    const int n = WideCharToMultiByte(1252, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(1252, flags, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

/* in the system's code page, or false when a letter does not convert */
bool in_system_code_page(const std::wstring& text, std::string* out)
{
    out->clear();
    if (text.empty())
        return true;
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr,
                                      0, nullptr, &lossy);
    if (n <= 0 || lossy)
        return false;
    out->assign(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), &(*out)[0], n,
                        nullptr, &lossy);
    return !lossy && system_text_wide(*out) == text;
}

/* whether this account sees the root at all: a drive letter mapped only
   in another logon is not there, a share this account cannot reach gives
   a network error or access denied */
bool root_seen(const std::wstring& root)
{
    if (root.size() == 3)
        return GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR;
    return GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}

void take_handed_folder(const wchar_t* command_line)
{
    handed.option = parse_folder_option(command_arguments(command_line ? command_line : L""));
}

std::wstring system_text_wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

folder_verdict check_folder(const std::wstring& folder, std::string* ini_file)
{
    ini_file->clear();
    const folder_verdict text = judge_folder_text(folder);
    if (text != folder_ok)
        return text;
    const std::wstring f = folder_trimmed(folder);
    const std::wstring root = folder_root(f);
    /* "C:" is the drive's top folder */
    const std::wstring asked = f.size() == 2 ? f + L"\\" : f;
    const DWORD attributes = GetFileAttributesW(asked.c_str());
    const DWORD error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        /* a share's folder this account may not read is not seen either */
        if ((root.size() > 3 && error == ERROR_ACCESS_DENIED) || !root_seen(root))
            return root.size() == 3 ? folder_drive_not_seen : folder_share_not_seen;
        return folder_missing;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return folder_is_file;
    std::string path;
    if (!in_system_code_page(f, &path))
        return folder_not_code_page;
    *ini_file = path + "\\" + driver_ini_name;
    return folder_ok;
}

std::string folder_refusal(folder_verdict verdict, const std::wstring& folder)
{
    return folder_refusal_text(verdict, shown(folder_trimmed(folder)), shown(folder_root(folder)));
}

write_place current_write_place(const driver_setup& setup)
{
    write_place p;
    if (handed.option.count > 0) {
        const folder_verdict v = judge_folder_option(handed.option);
        std::string file;
        const folder_verdict seen = v == folder_ok ? check_folder(handed.option.value, &file) : v;
        if (seen == folder_ok) {
            p.kind = place_handed;
            p.ini_file = file;
            p.folder = folder_trimmed(handed.option.value);
            return p;
        }
        p.kind = place_to_choose;
        p.refusal = handed.option.count > 1 ? folder_refusal(v, L"") : folder_refusal(seen, handed.option.value);
        return p;
    }
    if (setup.elevated) {
        p.kind = place_to_choose;
        return p;
    }
    p.ini_file = setup.outcome == lookup_ok ? setup.ini_file : std::string();
    const auto slash = p.ini_file.find_last_of('\\');
    if (slash != std::string::npos)
        p.folder = system_text_wide(p.ini_file.substr(0, slash));
    return p;
}

std::wstring folder_to_hand_over(const driver_setup& setup)
{
    if (handed.option.count == 1) {
        std::string file;
        if (!handed.option.stray_quote && check_folder(handed.option.value, &file) == folder_ok)
            return folder_trimmed(handed.option.value);
    }
    if (setup.outcome != lookup_ok)
        return std::wstring();
    const auto slash = setup.ini_file.find_last_of('\\');
    if (slash == std::string::npos)
        return std::wstring();
    return system_text_wide(setup.ini_file.substr(0, slash));
}
