/*
 * comZendro.INI and its .bak kept aside while the MSI writes the INI.
 * Windows Installer undoes its own file work on a failure, but not what a
 * custom action wrote; so the INI's action first copies both into a
 * folder beside them, comZendro.INI.vorher, the rollback action puts them
 * back from there (or removes what is new), and the commit action drops
 * the folder. Shared by the helper (which writes the INI) and the MSI's
 * DLL (whose rollback action runs from the package itself, so that it
 * needs no installed file).
 */
#ifndef INI_KEPT_ASIDE_H
#define INI_KEPT_ASIDE_H

#include <string>

/* copies of the INI and the .bak that are there; false when the folder
   could not be made complete (then none is left) */
bool keep_ini_aside(const std::string& ini);

/* both back as keep_ini_aside found them, and the folder gone; true also
   when there is nothing kept aside (keep_ini_aside never got so far), and
   then nothing changes. report: what was done, in German. */
bool restore_kept_ini(const std::string& ini, std::string& report);

/* the folder of copies dropped */
void drop_kept_ini(const std::string& ini);

#endif
