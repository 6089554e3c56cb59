/*
 * A test program's clean finish, recorded for the rig. wine_run.sh names a
 * file in the environment variable WINE_RUN_FINISHED; record_finish writes
 * the program's exit code into it, as the last thing main does. If the wine
 * process is then killed by a signal, the crash was in Wine's own teardown
 * of the process, not in the test or a driver, and wine_run.sh runs the
 * program once more (see there). Outside the rig it does nothing.
 */
#ifndef FINISH_RECORD_H
#define FINISH_RECORD_H

int record_finish(int exit_code);   /* returns exit_code */

#endif
