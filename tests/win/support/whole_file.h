/*
 * A file's bytes, read or written whole with plain file calls, for the
 * tests that compare a file (or a folder's files) byte for byte before and
 * after the program under test had its turn (an INI, a backup, a driver
 * file swapped).
 */
#ifndef WHOLE_FILE_H
#define WHOLE_FILE_H

#include <map>
#include <string>

/* what a file that cannot be opened reads as */
extern const char missing_file[];

std::string read_whole_file(const std::string& path);

/* CREATE_ALWAYS; a file that cannot be written fails the test at the
   caller's line */
void write_whole_file(const std::string& path, const std::string& content, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE());

/* every file of a folder (not its subfolders) by name, with its bytes */
std::map<std::string, std::string> folder_files(const std::string& folder);

#endif
