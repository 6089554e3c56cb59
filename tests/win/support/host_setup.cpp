/*
 * Writing the host's registry value and comZendro.INI; see host_setup.h.
 */
#include "host_setup.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

const char test_driver_directory[] = "C:\\karvi_test";

namespace {

const char key_path[] = "Software\\KARVI\\Allgemein";

/* what failed and the system's error code, at the caller's line */
void set_up_failed(const char* file, int line, const std::string& what, DWORD error)
{
    const std::string text = "host set-up failed: " + what + ": error " + std::to_string(error) +
                             " (a previous test's set-up may still be in place)";
    // There is a current test only while one runs. GTEST_FAIL_AT leaves just this function, so
    // callers that have more steps must return by themselves.
    if (testing::UnitTest::GetInstance()->current_test_info()) {
        GTEST_FAIL_AT(file, line) << text;
        return;
    }
    fprintf(stderr, "%s:%d: %s\n", file, line, text.c_str());
    fflush(stderr);
    exit(1);
}

// Both codes mean that the thing to delete is not there, which the deleting functions accept.
bool gone(LONG status)
{
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

}

void set_driver_value(DWORD type, const void* data, DWORD size, const char* file, int line)
{
    HKEY key;
    // Opens the key if it exists and otherwise creates it, with any missing parent keys.
    LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return set_up_failed(file, line, std::string("creating HKCU\\") + key_path, status);
    // Type and size go in unchecked, so a test can store a value of another type or a string
    // without its zero.
    status = RegSetValueExA(key, "LOGOTreiber", 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        set_up_failed(file, line, std::string("writing HKCU\\") + key_path + "\\LOGOTreiber", status);
}

void set_driver_directory(const char* directory, const char* file, int line)
{
    // The size counts the terminating zero: "C:\karvi_test" has 13 characters and is stored as 14
    // bytes.
    set_driver_value(REG_SZ, directory, static_cast<DWORD>(strlen(directory) + 1), file, line);
}

void delete_driver_value(const char* file, int line)
{
    HKEY key;
    LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, key_path, 0, KEY_WRITE, &key);
    // Without the key there can be no value, so the work is done.
    if (gone(status))
        return;
    if (status != ERROR_SUCCESS)
        return set_up_failed(file, line, std::string("opening HKCU\\") + key_path, status);
    status = RegDeleteValueA(key, "LOGOTreiber");
    RegCloseKey(key);
    // The key can exist without the value, which is no failure either.
    if (status != ERROR_SUCCESS && !gone(status))
        set_up_failed(file, line, std::string("deleting HKCU\\") + key_path + "\\LOGOTreiber", status);
}

void delete_driver_key(const char* file, int line)
{
    // Takes the key with its values, but Windows refuses while it has subkeys, and that is
    // reported.
    const LONG status = RegDeleteKeyA(HKEY_CURRENT_USER, key_path);
    if (status != ERROR_SUCCESS && !gone(status))
        set_up_failed(file, line, std::string("deleting the key HKCU\\") + key_path, status);
}

void write_ini(const char* directory, const std::string& content, const char* file, int line)
{
    // Makes only the last folder of the path; its parent must exist. A folder left by an earlier
    // test is fine.
    if (!CreateDirectoryA(directory, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return set_up_failed(file, line, std::string("creating ") + directory, GetLastError());
    const std::string path = std::string(directory) + "\\comZendro.INI";
    // CREATE_ALWAYS empties an older INI, so shorter content leaves no tail of the previous one.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return set_up_failed(file, line, "creating " + path, GetLastError());
    DWORD written = 0;
    const BOOL wrote = WriteFile(f, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    // Taken before CloseHandle, which may change the last error.
    const DWORD write_error = GetLastError();
    const BOOL closed = CloseHandle(f);
    // A write can succeed and still be short. The last error says nothing then, so 0 is reported
    // and the byte counts in the message tell what happened.
    if (!wrote || written != content.size())
        return set_up_failed(file, line,
                             "writing " + path + " (" + std::to_string(written) + " of " +
                                 std::to_string(content.size()) + " bytes)",
                             wrote ? 0 : write_error);
    if (!closed)
        set_up_failed(file, line, "closing " + path, GetLastError());
}

void remove_ini(const char* directory, const char* file, int line)
{
    const std::string path = std::string(directory) + "\\comZendro.INI";
    if (!DeleteFileA(path.c_str()) && !gone(static_cast<LONG>(GetLastError())))
        set_up_failed(file, line, "deleting " + path, GetLastError());
}

void use_port(const char* port, const char* slave, const char* file, int line)
{
    set_driver_directory(test_driver_directory, file, line);
    // With "COM5" and "1" the file holds Name=COM5 under [Port] and Slave=1 under [Konfiguration],
    // in the directory the registry value now names.
    write_ini(test_driver_directory,
              std::string("[Port]\r\nName=") + port + "\r\n[Konfiguration]\r\nSlave=" + slave + "\r\n", file, line);
}
