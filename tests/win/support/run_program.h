/*
 * Running another program of the test and waiting for it: a setup, an
 * uninstaller, msiexec, the check program. One process is waited for, not
 * what it starts in turn, at most a minute and a half.
 */
#ifndef RUN_PROGRAM_H
#define RUN_PROGRAM_H

#include <string>

/* a command line as it stands, as a deployment tool runs an entry's
   QuietUninstallString: the exit code, -1 when it did not start, -2 when
   it did not end in time */
int run_line(std::string line);

/* path (in quotes as the first word) with its arguments, as run_line */
int run_program(const std::string& path, const std::string& arguments);

#endif
