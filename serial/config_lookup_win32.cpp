/*
 * The configuration lookup: registry value LOGOTreiber under
 * HKCU\Software\KARVI\Allgemein names the host's driver directory, which
 * holds comZendro.INI. Everything is read afresh on every call, so an edited
 * INI file takes effect at the next vorbereitung. Nothing is ever written.
 * The check program calls the same lookup to explain it.
 */
#include "config_lookup.h"

#include <windows.h>
#include <string.h>

#include "driver_ini.h"
#include "integer_syntax.h"

const char driver_value_name[] = "LOGOTreiber";

namespace {

const char registry_key[] = "Software\\KARVI\\Allgemein";

/* The driver directory from the open key, as a heap text. An absent or
   empty value is the empty directory, no error. */
lookup_outcome read_directory(HKEY key, driver_settings* settings)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, driver_value_name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
        return lookup_ok;
    settings->value_present = true;
    settings->value_type = type;
    settings->value_size = size;
    /* one byte more than the registry reported, for a value stored without
       its terminating zero */
    char* data = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size + 1));
    if (!data)
        return lookup_no_memory;
    DWORD read_size = size;
    /* the value may have changed or vanished since its size was asked */
    if (RegQueryValueExA(key, driver_value_name, nullptr, &type, reinterpret_cast<BYTE*>(data), &read_size) != ERROR_SUCCESS) {
        HeapFree(GetProcessHeap(), 0, data);
        return lookup_unreadable;
    }
    settings->value_type = type;
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        HeapFree(GetProcessHeap(), 0, data);
        return lookup_bad_type;
    }
    data[read_size < size ? read_size : size] = '\0';   /* never past what was reported */
    /* an expandable text is taken as it is: the host never expands it either */
    settings->directory = data;
    return lookup_ok;
}

}

void read_profile(const char* section, const char* key, const char* default_value, char* value, const char* path)
{
    const DWORD length = GetPrivateProfileStringA(section, key, default_value, value,
                                                  static_cast<DWORD>(setting_buffer_size), path);
    value[length < setting_buffer_size ? length : setting_buffer_size - 1] = '\0';
}

lookup_outcome locate_driver_ini(driver_settings* settings)
{
    settings->key_present = false;
    settings->value_present = false;
    settings->value_type = REG_NONE;
    settings->value_size = 0;
    settings->directory = nullptr;
    settings->ini_path = nullptr;
    settings->value[0] = '\0';
    settings->slave[0] = '\0';
    settings->slave_mode = 1;

    HKEY hkey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, registry_key, 0, KEY_READ, &hkey) == ERROR_SUCCESS) {
        settings->key_present = true;
        const lookup_outcome outcome = read_directory(hkey, settings);
        RegCloseKey(hkey);
        if (outcome != lookup_ok)
            return outcome;
    }

    /* directory and file name are joined as they are; a directory that is
       empty gives "\comZendro.INI", one ending in '\' gives two in a row */
    const size_t directory_length = settings->directory ? strlen(settings->directory) : 0;
    char* path = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, directory_length + sizeof driver_ini_name + 1));
    if (!path)
        return lookup_no_memory;
    if (settings->key_present) {
        if (directory_length != 0)   /* an absent or empty value has no text to copy */
            memcpy(path, settings->directory, directory_length);
        path[directory_length] = '\\';
        memcpy(path + directory_length + 1, driver_ini_name, sizeof driver_ini_name);
    } else {
        /* the bare name: the profile reader looks in the Windows directory */
        memcpy(path, driver_ini_name, sizeof driver_ini_name);
    }
    settings->ini_path = path;
    return lookup_ok;
}

void read_slave_setting(driver_settings* settings)
{
    read_profile(slave_setting.section, slave_setting.key, slave_setting.default_value, settings->slave,
                 settings->ini_path);
    settings->slave_mode = slave_mode_of(settings->slave);
}

lookup_outcome look_up_driver_settings(driver_settings* settings)
{
    const lookup_outcome outcome = locate_driver_ini(settings);
    if (outcome != lookup_ok)
        return outcome;
    read_profile(port_setting.section, port_setting.key, port_setting.default_value, settings->value,
                 settings->ini_path);
    read_slave_setting(settings);
    return lookup_ok;
}

void release_driver_settings(driver_settings* settings)
{
    if (settings->directory)
        HeapFree(GetProcessHeap(), 0, settings->directory);
    if (settings->ini_path)
        HeapFree(GetProcessHeap(), 0, settings->ini_path);
    settings->directory = nullptr;
    settings->ini_path = nullptr;
}

const char* lookup_failure_format(lookup_outcome outcome)
{
    switch (outcome) {
    case lookup_ok: return nullptr;
    case lookup_bad_type: return "Ung\xFCltiger Datentyp f\xFCr '%s'";
    /* the value could not be read, or there was no memory to read it into */
    case lookup_unreadable:
    case lookup_no_memory: break;
    }
    return "Konnte Daten f\xFCr '%s' nicht holen";
}
