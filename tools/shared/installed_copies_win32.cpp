/*
 * Reading the uninstall entries of our installs (see installed_copies.h).
 * The MSI's is asked of Windows Installer (msi.dll), which the check
 * program loads from the system folder when it looks: msi.dll is no known
 * DLL, so in the import table it would be looked for beside the program
 * first.
 */
#include "installed_copies.h"

#include <windows.h>
#include <msi.h>

#include "system_dll.h"

namespace {

/* a text value of HKLM's 32-bit view, where a 32-bit installer's entry
   lies on every Windows (on a 32-bit one the flag changes nothing) */
std::string machine_text(const char* key_name, const char* value_name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_name, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return std::string();
    char data[MAX_PATH * 2];
    DWORD size = sizeof data - 1, type = 0;
    const LONG r = RegQueryValueExA(key, value_name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::string();
    data[size] = '\0';   /* a value stored without its zero */
    return data;
}

/* the setup's entry (tools/setup/karvi_treiber.nsi writes it) */
void add_setup_entry(std::vector<installed_copy>& found)
{
    const std::string folder =
        machine_text("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Karvi-Treiber", "InstallLocation");
    if (!folder.empty())
        found.push_back({folder, long_folder_name(folder), "Setup"});
}

/* the folder without the backslash Windows Installer puts at its end
   (ARPINSTALLLOCATION is the folder property, which ends in one) */
std::string without_end_backslash(std::string folder)
{
    while (folder.size() > 3 && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

/* The MSI's entry: every product of our UpgradeCode (one, as a newer MSI
   replaces an older one) and its InstallLocation. The UpgradeCode is the
   package's own, given in by the build (dist/shipped_files.cmake). */
void add_msi_entry(std::vector<installed_copy>& found)
{
    static HMODULE msi = load_system_dll("msi.dll");
    if (!msi)
        return;
    const auto related = reinterpret_cast<decltype(&MsiEnumRelatedProductsA)>(
        reinterpret_cast<void*>(GetProcAddress(msi, "MsiEnumRelatedProductsA")));
    const auto info = reinterpret_cast<decltype(&MsiGetProductInfoA)>(
        reinterpret_cast<void*>(GetProcAddress(msi, "MsiGetProductInfoA")));
    if (!related || !info)
        return;
    char product[39];   /* a product code: {GUID} and its zero */
    for (DWORD i = 0; related(MSI_UPGRADE_CODE, 0, i, product) == ERROR_SUCCESS; ++i) {
        char folder[MAX_PATH * 2];
        DWORD size = sizeof folder;
        /* INSTALLPROPERTY_INSTALLLOCATION, spelt out: msi.h gives it in
           the program's character width only */
        if (info(product, "InstallLocation", folder, &size) != ERROR_SUCCESS || folder[0] == '\0')
            continue;
        const std::string named = without_end_backslash(folder);
        found.push_back({named, long_folder_name(named), "MSI"});
    }
}

}

std::string long_folder_name(const std::string& folder)
{
    char name[MAX_PATH * 2];
    const DWORD n = GetLongPathNameA(folder.c_str(), name, sizeof name);
    return n > 0 && n < sizeof name ? std::string(name) : folder;
}

std::vector<installed_copy> installed_copies()
{
    std::vector<installed_copy> found;
    add_setup_entry(found);
    add_msi_entry(found);
    return found;
}
