/*
 * comZendro.INI for the MSI. Windows Installer undoes its own file work
 * on a failure, but not what a custom action wrote, so the MSI's deferred
 * action first keeps the INI and its .bak as they were in a folder beside
 * them (comZendro.INI.vorher), and its rollback action puts them back
 * from there, or removes what is new; the commit action drops the folder.
 * Each returns the helper's exit code: 0 done, 6 the INI not written.
 */
#ifndef MSI_INI_H
#define MSI_INI_H

#include <string>

/* the INI kept aside, then as the setup does it: the sample where there
   is none, port and slave written where given (an empty one keeps its
   key), a .bak of the sample dropped */
int msi_write_ini(const std::string& ini, std::string port, const std::string& slave);

/* the INI and .bak back as msi_write_ini found them; nothing when it never
   got so far as to keep them */
int msi_restore_ini(const std::string& ini);

/* the kept copies dropped once the installation is done */
int msi_drop_kept_ini(const std::string& ini);

#endif
