/*
 * The configuration lookup: registry value LOGOTreiber under
 * HKCU\Software\KARVI\Allgemein names the host's driver directory, which
 * holds comZendro.INI. Everything is read afresh on every call, so an edited
 * INI file takes effect at the next vorbereitung. Nothing is ever written.
 */
#include "config_lookup.h"

#include <windows.h>
#include <string.h>

#include "host_message.h"
#include "integer_syntax.h"
#include "link_state.h"

namespace {

const char registry_key[] = "Software\\KARVI\\Allgemein";
const char registry_value[] = "LOGOTreiber";
const char ini_name[] = "comZendro.INI";
/* the value could not be read, or there was no memory to read it into */
const char cannot_fetch[] = "Konnte Daten f\xFCr '%s' nicht holen";

enum directory_result { directory_ok, directory_unreadable, directory_bad_type };

void report(const char* format)
{
    char text[128];
    wsprintfA(text, format, registry_value);
    show_host_message(text);
}

/* The driver directory from the open key, as a heap text the caller frees.
   An absent or empty value is the empty directory, no error. */
directory_result read_directory(HKEY key, char** directory)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, registry_value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) {
        *directory = nullptr;
        return directory_ok;
    }
    /* one byte more than the registry reported, for a value stored without
       its terminating zero */
    char* data = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size + 1));
    if (!data)
        return directory_unreadable;
    DWORD read_size = size;
    /* the value may have changed or vanished since its size was asked */
    if (RegQueryValueExA(key, registry_value, nullptr, &type, reinterpret_cast<BYTE*>(data), &read_size) != ERROR_SUCCESS) {
        HeapFree(GetProcessHeap(), 0, data);
        return directory_unreadable;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        HeapFree(GetProcessHeap(), 0, data);
        return directory_bad_type;
    }
    data[read_size < size ? read_size : size] = '\0';   /* never past what was reported */
    /* an expandable text is taken as it is: the host never expands it either */
    *directory = data;
    return directory_ok;
}

}

bool read_driver_setting(const char* section, const char* key, const char* default_value, char* value)
{
    char* directory = nullptr;
    bool have_key = false;
    HKEY hkey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, registry_key, 0, KEY_READ, &hkey) == ERROR_SUCCESS) {
        have_key = true;
        const directory_result result = read_directory(hkey, &directory);
        RegCloseKey(hkey);
        if (result == directory_unreadable) {
            report(cannot_fetch);
            return false;
        }
        if (result == directory_bad_type) {
            report("Ung\xFCltiger Datentyp f\xFCr '%s'");
            return false;
        }
    }

    /* directory and file name are joined as they are; a directory that is
       empty gives "\comZendro.INI", one ending in '\' gives two in a row */
    const size_t directory_length = directory ? strlen(directory) : 0;
    char* path = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, directory_length + sizeof ini_name + 1));
    if (!path) {
        if (directory)
            HeapFree(GetProcessHeap(), 0, directory);
        report(cannot_fetch);
        return false;
    }
    if (have_key) {
        if (directory_length != 0)   /* an absent or empty value has no text to copy */
            memcpy(path, directory, directory_length);
        path[directory_length] = '\\';
        memcpy(path + directory_length + 1, ini_name, sizeof ini_name);
    } else {
        /* the bare name: the profile reader looks in the Windows directory */
        memcpy(path, ini_name, sizeof ini_name);
    }
    if (directory)
        HeapFree(GetProcessHeap(), 0, directory);

    const DWORD length = GetPrivateProfileStringA(section, key, default_value, value,
                                                  static_cast<DWORD>(setting_buffer_size), path);
    value[length < setting_buffer_size ? length : setting_buffer_size - 1] = '\0';

    char slave[setting_buffer_size];
    const DWORD slave_length = GetPrivateProfileStringA("Konfiguration", "Slave", "1", slave,
                                                        static_cast<DWORD>(setting_buffer_size), path);
    slave[slave_length < setting_buffer_size ? slave_length : setting_buffer_size - 1] = '\0';
    HeapFree(GetProcessHeap(), 0, path);

    link_state.slave_mode = slave_mode_of(slave);
    return true;
}
