/*
 * A directory of its own for a test that puts the driver and a vendor
 * library side by side on disk, as a teacher's PC would have them. The
 * test's working directory moves into it while it lives, since the loader
 * looks there for the vendor library too; both are undone at the end.
 */
#ifndef SCRATCH_DIRECTORY_H
#define SCRATCH_DIRECTORY_H

#include <string>
#include <vector>

struct scratch_directory {
    scratch_directory();                  /* empty, under the temporary folder */
    ~scratch_directory();

    /* copy a file that lies next to the test program in under a new name */
    bool add_from_program_directory(const char* name, const char* as);
    std::string path_of(const char* name) const;

    std::string path;                     /* without a trailing backslash */

private:
    std::string previous_directory;
    std::vector<std::string> added;
};

#endif
