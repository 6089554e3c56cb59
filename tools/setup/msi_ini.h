/*
 * comZendro.INI for the MSI, as the helper's commands: the INI and its
 * .bak kept aside first (ini_kept_aside.h), then written. Each returns
 * the helper's exit code: 0 done, 6 the INI not written (or not back).
 */
#ifndef MSI_INI_H
#define MSI_INI_H

#include <string>

/* the INI kept aside, then as the setup does it: the sample where there
   is none, port and slave written where given (an empty one keeps its
   key), a .bak of the sample dropped */
int msi_write_ini(const std::string& ini, std::string port, const std::string& slave);

/* the kept copies dropped once the installation is done */
int msi_drop_kept_ini(const std::string& ini);

#endif
