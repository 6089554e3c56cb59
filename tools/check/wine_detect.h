/*
 * Whether the program runs under Wine rather than Windows: Wine's ntdll
 * exports wine_get_version, Windows' does not. Some of what Windows
 * keeps in its own lists (the COM names of a PC) Wine keeps in places of
 * its own as well, which only then are worth reading.
 */
#ifndef WINE_DETECT_H
#define WINE_DETECT_H

bool running_under_wine();

#endif
