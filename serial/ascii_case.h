/*
 * Upper case as Windows compares device names, section and key names:
 * ASCII letters only, whatever the PC's code page, so that an umlaut is
 * never changed. The one place that rule is written; the driver's port
 * names, the tools' port lists and INI names all use it. Pure.
 */
#ifndef ASCII_CASE_H
#define ASCII_CASE_H

inline char ascii_upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

#endif
