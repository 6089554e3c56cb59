/*
 * The copies of ini_kept_aside.h. They go into comZendro.INI.vorher.neu,
 * which is renamed to comZendro.INI.vorher only when complete: the
 * rollback trusts nothing but a complete one. A copy missing from it
 * means the file was not there before.
 */
#include "ini_kept_aside.h"

#include <windows.h>

namespace {

const char* const kept_names[] = {"comZendro.INI", "comZendro.INI.bak"};

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string folder_of(const std::string& ini)
{
    const size_t at = ini.rfind('\\');
    return at == std::string::npos ? "." : ini.substr(0, at);
}

std::string kept_folder(const std::string& ini)
{
    return ini + ".vorher";
}

void remove_folder(const std::string& folder)
{
    for (const char* name : kept_names)
        DeleteFileA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

}

bool keep_ini_aside(const std::string& ini)
{
    const std::string folder = folder_of(ini), kept = kept_folder(ini), fresh = kept + ".neu";
    // left by an installation that was cut off: what is on disk now is all
    // there is to go back to
    remove_folder(kept);
    remove_folder(fresh);
    if (!CreateDirectoryA(fresh.c_str(), nullptr))
        return false;
    for (const char* name : kept_names) {
        const std::string from = folder + "\\" + name;
        if (exists(from) && !CopyFileA(from.c_str(), (fresh + "\\" + name).c_str(), FALSE)) {
            remove_folder(fresh);
            return false;
        }
    }
    if (MoveFileA(fresh.c_str(), kept.c_str()))
        return true;
    remove_folder(fresh);
    return false;
}

bool restore_kept_ini(const std::string& ini, std::string& report)
{
    const std::string folder = folder_of(ini), kept = kept_folder(ini);
    if (!exists(kept)) {
        report = ini + " wurde nicht angefasst.";
        return true;
    }
    bool ok = true;
    for (const char* name : kept_names) {
        const std::string copy = kept + "\\" + name, target = folder + "\\" + name;
        if (exists(copy) ? !CopyFileA(copy.c_str(), target.c_str(), FALSE)
                         : exists(target) && !DeleteFileA(target.c_str()))
            ok = false;
    }
    if (ok)
        remove_folder(kept);
    report = ok ? ini + " und comZendro.INI.bak sind wieder, wie sie vor der Installation waren."
                : ini + " ließ sich nicht ganz zurückholen; die alten Dateien liegen in " + kept + ".";
    return ok;
}

void drop_kept_ini(const std::string& ini)
{
    remove_folder(kept_folder(ini));
}
