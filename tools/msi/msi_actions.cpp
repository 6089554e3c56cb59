/*
 * karvi_msi_aktionen.dll: the MSI's small actions that run from its
 * Binary table, before the package has installed anything (the helper in
 * the driver folder cannot run there yet) or after its files are gone.
 * Windows Installer calls each as UINT __stdcall f(MSIHANDLE):
 *
 *   ordner_vom_benutzer      in the client's UI sequence, before elevation:
 *                            TREIBERORDNER from the signed-in user's
 *                            LOGOTreiber, when not given
 *   ordner_der_installation  on repair and removal: TREIBERORDNER from the
 *                            installed product's InstallLocation, which
 *                            Windows Installer does not keep by itself
 *   pruefen                  before LaunchConditions: refuses with a German
 *                            message (log, or a box with a UI) and 1603 what
 *                            install_refusal.h names (a newer version too,
 *                            which the launch condition refuses again: Wine
 *                            logs no launch condition's text)
 *   ini_zurueck              the rollback of the INI's action: comZendro.INI
 *                            and its .bak back as they were
 *                            (ini_kept_aside.h); CustomActionData is the
 *                            INI's path. Wine 8 runs a rollback script in
 *                            its written order, so the installed helper is
 *                            gone when it runs; from here it needs none.
 *
 * No exception leaves an action; they return ERROR_SUCCESS or
 * ERROR_INSTALL_FAILURE.
 */
#include <string>

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include "ini_kept_aside.h"
#include "install_refusal.h"
#include "setup_log.h"
#include "setting_rules.h"

namespace {

const wchar_t driver_key[] = L"Software\\KARVI\\Allgemein";
const wchar_t setup_entry[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Karvi-Treiber";

std::string narrow(const std::wstring& w)
{
    if (w.empty())
        return "";
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring widen(const std::string& s)
{
    if (s.empty())
        return L"";
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

std::wstring property(MSIHANDLE install, const wchar_t* name)
{
    wchar_t small[1];
    DWORD size = 0;
    if (MsiGetPropertyW(install, name, small, &size) != ERROR_MORE_DATA)
        return L"";
    std::wstring value(++size, L'\0');
    if (MsiGetPropertyW(install, name, &value[0], &size) != ERROR_SUCCESS)
        return L"";
    value.resize(size);
    return value;
}

/* a line in the log; with message true an error: a box when there is a
   user interface, and in the log too */
void tell(MSIHANDLE install, const std::wstring& text, bool message)
{
    MSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringW(record, 0, L"[1]");
    MsiRecordSetStringW(record, 1, text.c_str());
    MsiProcessMessage(install, message ? static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR)
                                       : INSTALLMESSAGE_INFO, record);
    MsiCloseHandle(record);
}

std::wstring without_trailing_backslash(std::wstring folder)
{
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

/* a REG_SZ or REG_EXPAND_SZ text of the 32-bit view (the host is a
   32-bit program, and so is the setup); "" when there is none */
std::wstring registry_text(HKEY root, const wchar_t* key, const wchar_t* name, bool* found = nullptr)
{
    HKEY opened;
    if (found)
        *found = false;
    if (RegOpenKeyExW(root, key, 0, KEY_READ | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS)
        return L"";
    if (found)
        *found = true;
    wchar_t data[1024] = {};
    DWORD size = sizeof data - sizeof(wchar_t), type = 0;
    std::wstring value;
    if (RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        value = data;
        if (type == REG_EXPAND_SZ) {
            wchar_t expanded[1024];
            const DWORD n = ExpandEnvironmentStringsW(data, expanded, 1024);
            if (n > 0 && n <= 1024)
                value = expanded;
        }
    }
    RegCloseKey(opened);
    return value;
}

/* the drive or \\server\share a full path lies on is there */
bool drive_present(const std::wstring& folder)
{
    std::wstring root;
    if (folder.size() >= 3 && folder[1] == L':') {
        root = folder.substr(0, 3);
        return GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR;
    }
    const size_t share = folder.find(L'\\', 2);
    const size_t end = share == std::wstring::npos ? std::wstring::npos : folder.find(L'\\', share + 1);
    root = folder.substr(0, end) + L"\\";
    return GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES;
}

UINT from_user(MSIHANDLE install)
{
    const std::wstring folder = without_trailing_backslash(registry_text(HKEY_CURRENT_USER, driver_key, L"LOGOTreiber"));
    if (folder.empty()) {
        tell(install, L"Der angemeldete Benutzer hat kein LOGOTreiber.", false);
        return ERROR_SUCCESS;
    }
    tell(install, L"LOGOTreiber des angemeldeten Benutzers: " + folder, false);
    MsiSetPropertyW(install, L"TREIBERORDNER", folder.c_str());
    return ERROR_SUCCESS;
}

UINT from_installation(MSIHANDLE install)
{
    const std::wstring product = property(install, L"ProductCode");
    wchar_t small[1];
    DWORD size = 0;
    if (MsiGetProductInfoW(product.c_str(), L"InstallLocation", small, &size) != ERROR_MORE_DATA &&
        size == 0)
        return ERROR_SUCCESS;
    std::wstring folder(++size, L'\0');
    if (MsiGetProductInfoW(product.c_str(), L"InstallLocation", &folder[0], &size) != ERROR_SUCCESS)
        return ERROR_SUCCESS;
    folder.resize(size);
    if (!folder.empty()) {
        tell(install, L"Treiberordner der Installation: " + folder, false);
        MsiSetPropertyW(install, L"TREIBERORDNER", folder.c_str());
    }
    return ERROR_SUCCESS;
}

UINT check(MSIHANDLE install)
{
    install_request r;
    const std::wstring folder = property(install, L"TREIBERORDNER");
    r.folder = narrow(folder);
    r.drive_present = is_full_folder_path(r.folder) && drive_present(folder);
    r.port = narrow(property(install, L"PORT"));
    r.slave = narrow(property(install, L"SLAVE"));
    r.newer_installed = !property(install, L"WIX_DOWNGRADE_DETECTED").empty();
    registry_text(HKEY_LOCAL_MACHINE, setup_entry, L"DisplayName", &r.setup_installed);
    if (r.setup_installed)
        r.setup_folder = narrow(registry_text(HKEY_LOCAL_MACHINE, setup_entry, L"InstallLocation"));
    const std::string refusal = install_refusal(r);
    if (refusal.empty()) {
        tell(install, L"Treiberordner: " + folder, false);
        return ERROR_SUCCESS;
    }
    tell(install, widen(refusal), true);
    return ERROR_INSTALL_FAILURE;
}

/* the path in the ANSI code page, as the helper has its arguments */
std::string ansi(const std::wstring& w)
{
    if (w.empty())
        return "";
    const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring from_1252(const std::string& s)
{
    if (s.empty())
        return L"";
    const int n = MultiByteToWideChar(1252, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(1252, 0, s.c_str(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

UINT roll_back_ini(MSIHANDLE install)
{
    const std::string ini = ansi(property(install, L"CustomActionData"));
    if (ini.empty())
        return ERROR_SUCCESS;
    std::string report;
    restore_kept_ini(ini, report);
    append_to_setup_log(report);
    tell(install, from_1252(report), false);
    return ERROR_SUCCESS;
}

template <typename F>
UINT guarded(F action, MSIHANDLE install)
{
    try {
        return action(install);
    } catch (...) {
        return ERROR_INSTALL_FAILURE;
    }
}

}

extern "C" __declspec(dllexport) UINT __stdcall ordner_vom_benutzer(MSIHANDLE install)
{
    return guarded(from_user, install);
}

extern "C" __declspec(dllexport) UINT __stdcall ordner_der_installation(MSIHANDLE install)
{
    return guarded(from_installation, install);
}

extern "C" __declspec(dllexport) UINT __stdcall pruefen(MSIHANDLE install)
{
    return guarded(check, install);
}

extern "C" __declspec(dllexport) UINT __stdcall ini_zurueck(MSIHANDLE install)
{
    return guarded(roll_back_ini, install);
}
