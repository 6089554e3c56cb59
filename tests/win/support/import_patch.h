/*
 * Replacing one import of a loaded DLL, to watch or steer what the driver
 * asks of Windows: the tick counter it sees, the INI path it reads, the
 * port name it opens, a registry value that vanishes between two queries.
 */
#ifndef IMPORT_PATCH_H
#define IMPORT_PATCH_H

#include <windows.h>

/* Point module's import of function from dll (case-insensitive) at
   replacement. Returns the previous target, or nullptr if module does not
   import it. */
void* patch_import(HMODULE module, const char* dll, const char* function, void* replacement);

#endif
