/*
 * Whether this program runs under Wine rather than Windows. Wine's ntdll
 * exports wine_get_version and Windows' does not, so that is the test.
 * A few errors mean something else under Wine than on Windows (a COM
 * name whose device is gone, port_set_up.h), and a tool that tells a
 * teacher what to do must know which one it is talking to. Asked afresh
 * each time: the look-up is cheap, and a test can take Wine away.
 */
#ifndef WINE_DETECT_H
#define WINE_DETECT_H

bool running_under_wine();

#endif
