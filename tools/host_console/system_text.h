/*
 * Windows' own error texts, ready to print. FormatMessage with
 * FORMAT_MESSAGE_IGNORE_INSERTS leaves a placeholder like "%1" in texts
 * such as "%1 ist keine zul\xE4ssige Win32-Anwendung"; the console puts the file
 * name in its place. Pure code.
 */
#ifndef SYSTEM_TEXT_H
#define SYSTEM_TEXT_H

#include <string>

/* %1 becomes argument, any other %n (n a digit) and its "!...!" format is
   dropped, "%%" is one '%'; the line end and a final full stop go */
std::string fill_inserts(const std::string& text, const std::string& argument);

#endif
