/*
 * Gathering the serial driver's settings for the Einstellungen page.
 */
#include "driver_setup.h"

#include <windows.h>

#include "driver_ini.h"
#include "file_bytes.h"
#include "ini_text.h"
#include "installed_copies.h"
#include "port_check.h"
#include "program_folder.h"

// Collects what the serial driver would read for the current Windows account and turns it into
// German text for the user. read_driver_setup runs the driver's lookup, resolves the INI path,
// inspects that file and fills one driver_setup; settings_report and the two notice functions then
// format this structure. A failed lookup leaves the INI path and the install directory empty, so
// outcome has to be tested before they are used. Nothing here writes to the registry or to disk.
bool file_exists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string own_folder()
{
    // The last character of program_folder's result is cut off, so "C:\Tools\" becomes "C:\Tools".
    // An empty result becomes ".", the current folder, rather than an empty path.
    const std::string folder = program_folder();
    return folder.empty() ? std::string(".") : folder.substr(0, folder.size() - 1);
}

bool running_elevated()
{
    HANDLE token;
    // A failure here or in the query below counts as not elevated, so the notice about
    // administrator rights is then left out.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const bool ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
    CloseHandle(token);
    return ok && elevation.TokenIsElevated != 0;
}

std::string virtual_store_path(const std::string& file)
{
    char local[MAX_PATH];
    // The call returns the needed size when the buffer is too small, so n >= MAX_PATH means local
    // holds no usable path. A network path has a backslash, not a colon, at index 1 and gets an
    // empty result too.
    const DWORD n = GetEnvironmentVariableA("LOCALAPPDATA", local, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || file.size() < 3 || file[1] != ':')
        return std::string();
    // For "C:\Karvi\comZendro.INI", substr(2) keeps "\Karvi\comZendro.INI", whose leading
    // backslash joins it to "\VirtualStore".
    return std::string(local) + "\\VirtualStore" + file.substr(2);
}

driver_setup read_driver_setup()
{
    driver_setup s;
    driver_settings settings;
    s.outcome = look_up_driver_settings(&settings);
    settings_facts& f = s.facts;
    f.key_present = settings.key_present;
    f.value_present = settings.value_present;
    f.value_type = settings.value_type;
    f.value_usable = s.outcome == lookup_ok;
    // A null directory leaves f.directory empty; settings_report then prints just the registry
    // type when the value is not usable.
    if (settings.directory)
        f.directory = settings.directory;
    f.installed = installed_copies();
    if (f.value_present && !directory_is_relative(f.directory))
        f.long_directory = long_folder_name(f.directory);
    if (s.outcome != lookup_ok) {
        char text[128];
        wsprintfA(text, lookup_failure_format(s.outcome), driver_value_name);
        s.failure_message = text;
    } else {
        /* the profile reader looks for a bare name in the Windows folder */
        if (!settings.key_present) {
            // With the key absent the path is joined by hand, because GetFullPathNameA would
            // resolve a bare name against the current directory instead.
            char windows[MAX_PATH];
            GetWindowsDirectoryA(windows, MAX_PATH);
            s.ini_file = std::string(windows) + "\\" + settings.ini_path;
        } else {
            char full[MAX_PATH * 2];
            // Zero means the call failed, and a value of at least the buffer size is the size it
            // would have needed. In both cases the path stays as the lookup gave it.
            const DWORD n = GetFullPathNameA(settings.ini_path, sizeof full, full, nullptr);
            s.ini_file = n > 0 && n < sizeof full ? std::string(full) : std::string(settings.ini_path);
        }
        f.ini_path = s.ini_file;
        f.ini_exists = file_exists(s.ini_file);
        const auto folder_end = s.ini_file.find_last_of('\\');
        // In "C:\comZendro.INI" the last backslash is at index 2, so the drive root is not queried
        // and folder_exists keeps its default. "C:\Karvi\comZendro.INI" has it at index 8, and
        // "C:\Karvi" is looked up.
        if (folder_end != std::string::npos && folder_end > 2) {
            const DWORD a = GetFileAttributesA(s.ini_file.substr(0, folder_end).c_str());
            f.folder_exists = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
        }
        std::string bytes;
        // A file that is missing or cannot be read leaves hidden_section and encoding_problem at
        // their defaults.
        if (f.ini_exists && read_file_bytes(s.ini_file, bytes)) {
            /* Windows' reader, not this one, decides what the driver sees */
            f.hidden_section = section_hidden_by_mark(bytes);
            const ini_decoded decoded = decode_ini(bytes);
            if (!decoded.rewritable)
                f.encoding_problem = decoded.problem;
        }
        f.name = settings.value;
        f.slave = settings.slave;
        f.slave_mode = settings.slave_mode;
        f.port = driver_port(settings.value);
        const auto slash = s.ini_file.find_last_of('\\');
        // Without a key and a value the INI path does not come from a directory the user
        // configured, so directory stays empty and the Windows folder is not offered as a place to
        // install into.
        if (slash != std::string::npos && settings.key_present && f.value_present)
            s.directory = s.ini_file.substr(0, slash);
        const std::string copy = virtual_store_path(s.ini_file);
        if (!copy.empty() && file_exists(copy))
            s.virtual_store_copy = copy;
    }
    // The release has to follow the last use of settings, as the branches above still read its
    // path and values.
    release_driver_settings(&settings);
    s.elevated = running_elevated();
    return s;
}

std::string elevation_notice(bool elevated)
{
    if (!elevated)
        return std::string();
    return "Dieses Programm läuft mit Administratorrechten. Es sieht deshalb die Einstellungen "
           "(LOGOTreiber) des Administrator-Kontos, nicht die der Schülerinnen und Schüler: jedes "
           "Windows-Konto hat seine eigenen.";
}

std::string virtual_store_notice(const driver_setup& s)
{
    if (s.virtual_store_copy.empty())
        return std::string();
    return "Für diesen Windows-Benutzer gibt es eine Kopie von comZendro.INI im VirtualStore:\r\n  " +
           s.virtual_store_copy + "\r\nKarvi liest diese Kopie, nicht " + s.ini_file +
           ". Ändern Sie die Kopie oder löschen Sie sie, damit Karvi die echte Datei liest.";
}

namespace {

/* "  [Port] Name: „COM3“" */
std::string shown(const ini_setting& setting, const std::string& value)
{
    return std::string("  [") + setting.section + "] " + setting.key + ": „" + value + "“\r\n";
}

}

std::string settings_report(const driver_setup& s)
{
    const settings_facts& f = s.facts;
    std::string t = "Was der serielle Treiber comZendro.dll liest, mit seinen eigenen Regeln:\r\n\r\n";
    t += "Registry dieses Windows-Benutzers:\r\n";
    t += "  HKEY_CURRENT_USER\\Software\\KARVI\\Allgemein: ";
    t += f.key_present ? "vorhanden\r\n" : "fehlt\r\n";
    if (f.key_present) {
        t += "  LOGOTreiber: ";
        // Three cases: no value, a value whose text can be shown with its type, and a value
        // without usable text, for which the type name alone has to explain the trouble.
        if (!f.value_present)
            t += "fehlt oder leer\r\n";
        else if (f.value_usable || !f.directory.empty())
            t += "„" + f.directory + "“ (" + registry_type_name(f.value_type) + ")\r\n";
        else
            t += registry_type_name(f.value_type) + "\r\n";
    }
    t += "\r\nInstalliert für alle Benutzer dieses PCs (laut „Apps“):\r\n";
    if (f.installed.empty())
        t += "  nichts: die Treiber wurden weder mit dem Setup noch mit dem MSI-Paket installiert (etwa aus dem "
             "ZIP kopiert)\r\n";
    for (const installed_copy& copy : f.installed)
        t += "  " + copy.folder + " (" + copy.by + ")\r\n";
    t += "\r\n";
    // failure_message is filled for exactly this outcome, and the INI fields for the other one, so
    // each branch prints what read_driver_setup has set.
    if (s.outcome != lookup_ok) {
        t += "Der Treiber meldet: „" + s.failure_message + "“ und öffnet keinen Anschluss.\r\n";
    } else {
        t += "INI-Datei: " + s.ini_file + (f.ini_exists ? " (vorhanden)\r\n" : " (fehlt)\r\n");
        t += shown(port_setting, f.name) + shown(slave_setting, f.slave) + "\r\n";
        if (f.port.empty())
            t += "Der Treiber öffnet keinen Anschluss.\r\n";
        else
            t += "Der Treiber öffnet " + f.port +
                 (f.slave_mode == 2 ? ", mit Erweiterungs-Interface.\r\n" : ", ohne Erweiterungs-Interface.\r\n");
    }
    const auto warnings = settings_warnings(f);
    t += "\r\nHinweise:\r\n";
    if (warnings.empty())
        t += "  keine: so findet der Treiber seine Einstellungen.\r\n";
    for (const auto& w : warnings)
        t += "  • " + w + "\r\n";
    // Both notices come back empty when they do not apply, and then their bullet is left out as
    // well.
    const std::string store = virtual_store_notice(s);
    if (!store.empty())
        t += "  • " + store + "\r\n";
    const std::string elevated = elevation_notice(s.elevated);
    if (!elevated.empty())
        t += "  • " + elevated + "\r\n";
    return t;
}
