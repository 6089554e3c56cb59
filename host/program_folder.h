/*
 * The folder this program lies in. The package puts the drivers beside
 * the tools, the build puts them beside the tests and benches, and Windows
 * looks there first for a DLL the program loads, as it does beside the
 * host.
 */
#ifndef PROGRAM_FOLDER_H
#define PROGRAM_FOLDER_H

#include <string>

std::string program_folder();                   /* with its trailing '\', or empty */
std::string program_file(const char* name);     /* name in that folder */

#endif
