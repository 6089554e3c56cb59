#include "host_setup.h"

#include <string.h>

const char test_driver_directory[] = "C:\\karvi_test";

namespace {
const char key_path[] = "Software\\KARVI\\Allgemein";
}

void set_driver_value(DWORD type, const void* data, DWORD size)
{
    HKEY key;
    RegCreateKeyExA(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    RegSetValueExA(key, "LOGOTreiber", 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void set_driver_directory(const char* directory)
{
    set_driver_value(REG_SZ, directory, static_cast<DWORD>(strlen(directory) + 1));
}

void delete_driver_value()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_path, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "LOGOTreiber");
        RegCloseKey(key);
    }
}

void delete_driver_key()
{
    RegDeleteKeyA(HKEY_CURRENT_USER, key_path);
}

void write_ini(const char* directory, const std::string& content)
{
    CreateDirectoryA(directory, nullptr);
    const std::string path = std::string(directory) + "\\comZendro.INI";
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(f, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(f);
}

void remove_ini(const char* directory)
{
    DeleteFileA((std::string(directory) + "\\comZendro.INI").c_str());
}

void use_port(const char* port, const char* slave)
{
    set_driver_directory(test_driver_directory);
    write_ini(test_driver_directory,
              std::string("[Port]\r\nName=") + port + "\r\n[Konfiguration]\r\nSlave=" + slave + "\r\n");
}
