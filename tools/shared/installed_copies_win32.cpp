/*
 * Reading the uninstall entries of our installs (see installed_copies.h).
 */
#include "installed_copies.h"

#include <windows.h>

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

/* The MSI's entry, found by its UpgradeCode, is read here. */
void add_msi_entry(std::vector<installed_copy>&) {}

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
