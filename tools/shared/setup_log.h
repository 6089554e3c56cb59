/*
 * Lines of the MSI's steps appended to the setup's log,
 * %ProgramData%\Karvi-Treiber\setup.log, each marked "MSI: ", so that a
 * school's IT finds what happened to comZendro.INI where the setup's runs
 * are: Windows Installer keeps no output of the programs it runs.
 */
#ifndef SETUP_LOG_H
#define SETUP_LOG_H

#include <string>

/* one or more lines (CR LF between them), ended or not */
void append_to_setup_log(const std::string& lines);

#endif
