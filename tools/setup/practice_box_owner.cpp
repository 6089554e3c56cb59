/*
 * Whose Zendro40.DLL a path holds (see practice_box_owner.h), by the
 * check program's reading of its version resource.
 */
#include "practice_box_owner.h"

#include <windows.h>

#include "practice_box_file.h"

practice_box_owner zendro40_owner(const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return owner_no_file;
    return is_practice_box(path) ? owner_ours : owner_other;
}
