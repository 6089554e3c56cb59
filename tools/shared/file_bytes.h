/*
 * A file's bytes, read whole with plain file calls: comZendro.INI before
 * it is decoded or rewritten, and a driver compared with the package's.
 * Others may have the file open for reading or writing meanwhile.
 */
#ifndef FILE_BYTES_H
#define FILE_BYTES_H

#include <string>

/* false when it cannot be opened or read; error (unless null) then holds
   Windows' error */
bool read_file_bytes(const std::string& path, std::string& bytes, unsigned long* error = nullptr);

#endif
