/*
 * Reading, saving and writing comZendro.INI with plain file calls: the
 * profile writer would reorder nothing, but it cannot keep a comment that
 * stands behind a value, writes no backup, and truncates the file before
 * it writes it. Each step keeps the error of its own call, so a message
 * never shows one left over from an earlier call.
 */
#include "ini_file.h"

#include <windows.h>

#include "config_lookup.h"
#include "ini_rewrite.h"
#include "ini_text.h"
#include "integer_syntax.h"
#include "port_name.h"
#include "text_1252.h"

namespace {

// Replaces the driver's INI file so that a failed step leaves the old one in place, and explains
// the result to the user. write_ini_settings checks the target, reads and decodes it, keeps a
// first backup, swaps in the new text and reads it back as the driver would, undoing the write
// when the port or mode differs from what was meant. The file helpers hand the step and its
// Windows error up in a failure, which fail copies into the ini_write_result. ini_write_text turns
// that result into sentences and relies on the fields set along the way.
struct failure {
    std::string step;
    DWORD error = 0;
};

// Appends to content without clearing it, so the caller passes an empty string. After a failed
// read, content may hold the part read so far.
bool read_whole(const std::string& path, std::string& content, failure& f)
{
    // Sharing for reading and writing lets the read succeed while another program has the file
    // open with such access.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        f = {"Die alte Datei ließ sich nicht lesen.", GetLastError()};
        return false;
    }
    char buffer[65536];
    DWORD n = 0;
    for (;;) {
        if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
            // The error is fetched before CloseHandle, which could replace it.
            f = {"Die alte Datei ließ sich nicht lesen.", GetLastError()};
            CloseHandle(h);
            return false;
        }
        // A successful read of zero bytes marks the end of the file; an empty file ends here in
        // the first round.
        if (n == 0)
            break;
        content.append(buffer, n);
    }
    CloseHandle(h);
    return true;
}

/* a new file left by a write that was cut off is ours, also when
   something made it read-only (which DeleteFileA refuses, and then every
   later CREATE_NEW would fail with ERROR_FILE_EXISTS) */
void clear_left_over(const std::string& temp)
{
    const DWORD attributes = GetFileAttributesA(temp.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(temp.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    // The result is not needed: if the file survives, CREATE_NEW fails in write_atomically and
    // that error is reported.
    DeleteFileA(temp.c_str());
}

/* bytes into target through a new file beside it that then takes the
   target's place in one step; replace: an existing target gives way. On
   failure the target is as it was and the new file is gone. */
bool write_atomically(const std::string& target, const std::string& bytes, bool replace, failure& f)
{
    // The new file lies in the target's own folder and so on the same volume, where a move is a
    // rename. Across volumes MoveFileExA would fail, as it is not given the flag that allows
    // copying.
    const std::string temp = target + ".neu";
    clear_left_over(temp);
    HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        f = {"Die neue Datei " + temp + " ließ sich nicht anlegen.", GetLastError()};
        return false;
    }
    DWORD written = 0;
    bool ok = true;
    if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        f = {"Die neue Datei ließ sich nicht schreiben.", GetLastError()};
        ok = false;
    } else if (written != bytes.size()) {
        // WriteFile succeeded here, so there is no Windows error to keep. The 0 makes
        // ini_write_text leave out "Windows meldet" and keeps needs_admin false.
        f = {"Die neue Datei ließ sich nicht ganz schreiben: Windows nahm nur " + std::to_string(written) + " von " +
                 std::to_string(bytes.size()) + " Bytes an (ist der Datenträger voll oder der USB-Stick gezogen?).",
             0};
        ok = false;
    } else if (!FlushFileBuffers(h)) {
        f = {"Die neue Datei ließ sich nicht auf den Datenträger bringen.", GetLastError()};
        ok = false;
    }
    // The handle is closed on every path, since it was opened without sharing and would block both
    // the move and the delete below. Testing ok afterwards keeps the first failure's message.
    if (!CloseHandle(h) && ok) {
        f = {"Die neue Datei ließ sich nicht schließen.", GetLastError()};
        ok = false;
    }
    // Without replace, an existing target makes the move fail, so a backup cannot be overwritten
    // even if it appeared after the caller looked for it.
    if (ok && !MoveFileExA(temp.c_str(), target.c_str(),
                           (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH)) {
        f = {"Die neue Datei ließ sich nicht an die Stelle von " + target + " setzen.", GetLastError()};
        ok = false;
    }
    if (!ok)
        DeleteFileA(temp.c_str());
    return ok;
}

std::string profile_read(const char* section, const char* key, const char* default_value, const std::string& path)
{
    char value[setting_buffer_size];
    const DWORD n = GetPrivateProfileStringA(section, key, default_value, value, sizeof value, path.c_str());
    // The call returns the number of characters copied without the closing zero. A longer value is
    // cut to setting_buffer_size - 1 characters.
    value[n < sizeof value ? n : sizeof value - 1] = '\0';
    return value;
}

void fail(ini_write_result& r, const failure& f)
{
    r.problem = ini_call_failed;
    r.step = f.step;
    r.error = f.error;
    // Access denied is the one error for which ini_write_text advises a restart with administrator
    // rights.
    r.needs_admin = f.error == ERROR_ACCESS_DENIED;
}

}

std::string driver_port(const std::string& setting)
{
    char name[port_name_size], device[port_device_size];
    // choose_port fills both buffers, but just the name is passed on. An empty name means that the
    // driver opens no port, which is how settings_report and ini_write_text word it.
    choose_port(setting.c_str(), name, device);
    return name;
}

bool read_ini_bytes(const std::string& path, std::string& bytes)
{
    failure f;
    // The reason for a failure is dropped; the caller learns just that the bytes could not be
    // read.
    return read_whole(path, bytes, f);
}

ini_write_result write_ini_settings(const std::string& path, const std::string& name, const std::string& slave)
{
    ini_write_result r;
    /* what stands in the way is reported before anything is written */
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // The error is taken at once, before another call can change it, and is 0 when the attributes
    // were found.
    const DWORD attributes_error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        r.problem = ini_target_is_folder;
        return r;
    }
    // Replacing a read-only file is refused with access denied, so without this test the user
    // would be told to restart as administrator, which does not help.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        r.problem = ini_read_only;
        return r;
    }
    // Windows reports a missing folder as ERROR_PATH_NOT_FOUND and a missing file in an existing
    // folder as ERROR_FILE_NOT_FOUND. The second is no obstacle: the file is then created.
    if (attributes_error == ERROR_PATH_NOT_FOUND) {
        r.problem = ini_folder_missing;
        return r;
    }
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    r.existed = existed;
    std::string old;
    failure f;
    if (existed && !read_whole(path, old, f)) {
        fail(r, f);
        return r;
    }
    // For a new file old is empty and takes the same way through decoding and rewriting.
    const ini_decoded decoded = decode_ini(old);
    if (!decoded.rewritable) {
        r.problem = ini_not_decodable;
        r.detail = decoded.problem;
        return r;
    }
    if (decoded.encoding == ini_utf8_mark) {
        const std::string hidden = section_hidden_by_mark(old);
        r.note = "Die Markierung „UTF-8 mit BOM“ am Anfang der Datei ist weggefallen" +
                 (hidden.empty() ? std::string(".")
                                 : ": mit ihr übersah Windows den Abschnitt [" + hidden + "] in der ersten Zeile.");
    } else if (decoded.encoding == ini_utf16_le) {
        r.note = "Die Datei war als Unicode (UTF-16) gespeichert; jetzt ist sie ANSI (Codepage 1252), mit "
                 "denselben Zeilen.";
    }
    const std::string text = rewrite_ini(decoded.text, name, slave);

    /* the .bak keeps the file as it was before the first write, whatever
       came after */
    const std::string backup = path + ".bak";
    if (existed) {
        if (GetFileAttributesA(backup.c_str()) == INVALID_FILE_ATTRIBUTES) {
            // The backup gets the raw bytes, not the decoded text, so it keeps the old encoding
            // and mark. If it cannot be made, the function returns before the INI file is touched.
            if (!write_atomically(backup, old, false, f)) {
                f.step = "Die Sicherung " + backup + " ließ sich nicht anlegen. " + f.step;
                fail(r, f);
                return r;
            }
            r.backup_made = true;
        }
        // The path is set for an earlier backup too; backup_made tells ini_write_text which of its
        // two sentences is true.
        r.backup = backup;
    }
    if (!write_atomically(path, text, true, f)) {
        fail(r, f);
        return r;
    }

    /* what the driver will read, through its own two profile reads */
    r.meant_port = driver_port(name.empty() ? windows_profile_string(text, "Port", "Name", "COM1", setting_buffer_size)
                                            : name);
    r.meant_slave_mode = slave_mode_of(
        (slave.empty() ? windows_profile_string(text, "Konfiguration", "Slave", "1", setting_buffer_size) : slave).c_str());
    r.read_port = driver_port(profile_read("Port", "Name", "COM1", path));
    r.read_slave_mode = slave_mode_of(profile_read("Konfiguration", "Slave", "1", path).c_str());
    // Success is claimed just when port and slave mode both match; a completed file write alone is
    // not enough.
    if (r.read_port == r.meant_port && r.read_slave_mode == r.meant_slave_mode) {
        r.written = true;
        return r;
    }
    r.problem = ini_not_read_back;
    if (existed) {
        // The old content comes from memory and not from the .bak, which may date from an earlier
        // write and hold something older.
        r.restored = write_atomically(path, old, true, f);
        if (!r.restored) {
            r.step = f.step;
            r.error = f.error;
        }
    } else {
        // There was no file before, so undoing the write means deleting the new one.
        r.restored = DeleteFileA(path.c_str()) != 0;
        if (!r.restored)
            r.error = GetLastError();
    }
    return r;
}

std::string ini_write_text(const std::string& path, const ini_write_result& r)
{
    const auto slash = path.find_last_of('\\');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    // An error of 0 means that no Windows call failed, and the sentence about Windows is left out.
    const std::string windows_says = r.error ? " Windows meldet: " + windows_error_text(r.error) : std::string();
    if (r.written) {
        std::string t = "Geschrieben: " + path + "\r\n";
        if (r.backup_made)
            t += "Die alte Datei liegt daneben als " + r.backup + ".\r\n";
        else if (!r.backup.empty())
            t += "Die Sicherung " + r.backup + " ist von früher und bleibt, wie sie ist: sie hält die Datei, wie "
                 "sie vor dem ersten Schreiben war.\r\n";
        if (!r.note.empty())
            t += r.note + "\r\n";
        return t;
    }
    // A failed Windows call has no case of its own: it falls through default to the sentences
    // after the switch, which use step and error.
    switch (r.problem) {
    case ini_target_is_folder:
        return "Nicht geschrieben: " + path + " ist ein Ordner, keine Datei. Benennen Sie den Ordner um (oder "
               "löschen Sie ihn, wenn er leer ist); dann kann comZendro.INI dort entstehen.\r\n";
    case ini_read_only:
        return "Nicht geschrieben: " + path + " ist schreibgeschützt. Heben Sie den Schreibschutz auf: im Explorer "
               "mit der rechten Maustaste auf die Datei klicken, „Eigenschaften“ wählen, den Haken bei "
               "„Schreibgeschützt“ entfernen und mit „OK“ bestätigen. Danach schreiben Sie noch einmal. Es wurde "
               "nichts geändert.\r\n";
    case ini_folder_missing:
        return "Nicht geschrieben: den Ordner " + folder + " gibt es nicht. Die Seite „Installieren“ legt ihn an "
               "und kopiert die Treiber hinein; danach schreiben Sie noch einmal.\r\n";
    case ini_not_decodable:
        return "Nicht geschrieben: " + path + "\r\n" + r.detail + "\r\nDie Datei bleibt, wie sie ist.\r\n";
    case ini_not_read_back: {
        std::string t = "Nicht übernommen: " + path + "\r\nNach dem Schreiben liest der Treiber aus der Datei " +
                        (r.read_port.empty() ? std::string("keinen Anschluss") : r.read_port) +
                        (r.read_slave_mode == 2 ? " mit" : " ohne") + " Erweiterungs-Interface, gemeint war " +
                        r.meant_port + (r.meant_slave_mode == 2 ? " mit" : " ohne") + " Erweiterungs-Interface. ";
        // Four endings follow from restored and existed: old file back, new file deleted, old file
        // not put back, new file not deleted. The last two add the error of the failed undo, and a
        // backup is named just where one exists.
        if (r.restored)
            t += r.existed ? "Die alte Datei ist deshalb wieder an ihrem Platz.\r\n"
                           : "Die neue Datei ist deshalb wieder gelöscht.\r\n";
        else if (r.existed)
            t += "Die alte Datei ließ sich nicht zurücklegen." + windows_says +
                 (r.backup.empty() ? std::string() : " Sie liegt als " + r.backup + " daneben.") + "\r\n";
        else
            t += "Die neue Datei ließ sich nicht wieder löschen." + windows_says + "\r\n";
        return t + "Prüfen Sie die Datei im Editor (Seite „Einstellungen“ zeigt, was der Treiber liest).\r\n";
    }
    default: break;
    }
    // This comes before the general sentence, so a refusal for lack of rights gives the advice
    // instead of the bare step and error.
    if (r.needs_admin)
        return "Nicht geschrieben: " + path + "\r\nDafür braucht es Administratorrechte (der Ordner liegt "
               "wohl unter „Programme“ oder „Program Files (x86)“). Starten Sie das Programm mit "
               "Administratorrechten neu.\r\n";
    // The claim that the old file is unchanged holds because write_atomically moves the new file
    // over the target as its last step, and a failure before or at that step leaves the target
    // alone.
    return "Nicht geschrieben: " + path + "\r\n" + r.step + windows_says +
           (r.existed ? "\r\nDie alte Datei ist unverändert.\r\n" : "\r\nEs ist keine Datei entstanden.\r\n");
}
