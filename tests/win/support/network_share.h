/*
 * A network folder for the tests: Wine reaches \\server\share\... through
 * the prefix's dosdevices\unc\server\share, so a folder made there is what
 * a teacher's PC sees of a share on the school's server. Each test program
 * runs in a prefix of its own (wine_run.sh), so the share is its own too.
 */
#ifndef NETWORK_SHARE_H
#define NETWORK_SHARE_H

#include <string>

/* makes \\server\share\<folder> (folder with backslashes, no leading one)
   and returns that UNC path without a trailing backslash; empty when the
   prefix cannot be found (WINEPREFIX is not set) or the folder not made */
std::string make_network_folder(const std::string& folder);

#endif
