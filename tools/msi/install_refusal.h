/*
 * Whether the MSI may install, decided before it changes anything: the
 * driver folder (TREIBERORDNER), the port and slave for comZendro.INI
 * (PORT, SLAVE) and an install by the setup program already there. The
 * facts go in, the German sentence for the log or the message box comes
 * out. Pure code; texts are UTF-8, the custom action widens them.
 */
#ifndef INSTALL_REFUSAL_H
#define INSTALL_REFUSAL_H

#include <string>

struct install_request {
    std::string folder;            /* TREIBERORDNER */
    bool drive_present = true;     /* its drive or share is there (a full path's only) */
    std::string port, slave;       /* PORT, SLAVE; empty: keep the INI's */
    bool newer_installed = false;  /* a newer version of the MSI (WIX_DOWNGRADE_DETECTED) */
    bool setup_installed = false;  /* the setup program's entry under "Apps" */
    std::string setup_folder;      /* its InstallLocation */
};

/* "" when the MSI may go on */
std::string install_refusal(const install_request& r);

#endif
