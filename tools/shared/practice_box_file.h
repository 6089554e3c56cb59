/*
 * Telling our practice box from any other Zendro40.DLL: by its version
 * resource, whose InternalName is "Uebungsbox", so that a renamed or
 * resized build of ours is still known and no other library is ever taken
 * for it. The version functions come from the system folder's VERSION.dll
 * (system_dll.h): not imported, so no copy beside the program is loaded.
 * Used by the check program's USB page and by the setup's helper.
 */
#ifndef PRACTICE_BOX_FILE_H
#define PRACTICE_BOX_FILE_H

#include <string>

/* whether the file at path is the practice box; false when it is another
   library, or cannot be read */
bool is_practice_box(const std::string& path);

#endif
