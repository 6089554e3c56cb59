/*
 * The tests' network folder; see network_share.h.
 */
#include "network_share.h"

#include <windows.h>

std::string make_network_folder(const std::string& folder)
{
    char prefix[MAX_PATH] = "";
    const DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
    if (n == 0 || n >= sizeof prefix)
        return std::string();
    /* Wine's drive Z: is the Linux root */
    std::string local = std::string("Z:") + prefix + "/dosdevices/unc/server/share/" + folder;
    for (char& c : local)
        if (c == '/')
            c = '\\';
    // Starting at 3 skips the root's backslash in "Z:\". Each pass makes one more level, and the
    // last, with at == npos, makes the full path.
    for (size_t at = local.find('\\', 3); ; at = local.find('\\', at + 1)) {
        CreateDirectoryA(local.substr(0, at).c_str(), nullptr);
        if (at == std::string::npos)
            break;
    }
    // The results above are ignored because existing levels fail too; this check decides.
    const DWORD attributes = GetFileAttributesA(local.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::string();
    const std::string unc = "\\\\server\\share\\" + folder;
    const DWORD seen = GetFileAttributesA(unc.c_str());
    // The folder must also be visible through the UNC path, or the caller gets an empty string.
    return seen != INVALID_FILE_ATTRIBUTES && (seen & FILE_ATTRIBUTE_DIRECTORY) ? unc : std::string();
}
