/*
 * The setup program's switches read from its command line as Windows
 * splits it (command_line_split.h), whichever way a school's script or
 * deployment tool writes them: "/D=C:\Karvi Schule\Treiber" quoted as a
 * whole, /D="C:\Karvi Schule\Treiber" quoted after the =, or not quoted at
 * all, at any place. A value not quoted runs on over blanks up to the next
 * switch, as an unquoted /D= does in every NSIS setup. Names are told
 * apart without regard to case. What cannot be used is not taken, and the
 * log says what was seen and why; an unknown switch is named and left
 * alone. A new switch is one line of the table in setup_switches.cpp.
 * Pure code.
 */
#ifndef SETUP_SWITCHES_H
#define SETUP_SWITCHES_H

#include <string>
#include <vector>

struct taken_switch {
    std::wstring name;    /* as the table spells it: PORT, D, S */
    std::wstring value;   /* "1" for a switch without a value */
};

struct switch_reading {
    std::vector<taken_switch> taken;    /* in the order given; a repeated one once, its last value */
    std::vector<std::wstring> unusable; /* names given whose value could not be used */
    std::vector<std::wstring> notes;    /* the log's lines about them, one each */
};

switch_reading read_switches(const std::wstring& command_line);

/* the value of a switch taken, or null */
const std::wstring* taken_value(const switch_reading& reading, const std::wstring& name);

/* The setup's answer file, read back with the profile reads of the
   script: [schalter] NAME=VALUE for each taken, [ungueltig] NAME=1 for
   each given but unusable. */
std::wstring switches_ini_text(const switch_reading& reading);

/* the line that says what was taken: "Schalter: /S, /PORT=COM4" */
std::wstring taken_line(const switch_reading& reading);

/* why a folder cannot be installed into, or empty when it can; folder
   loses its trailing backslashes (not those of a drive's root) */
std::wstring folder_problem(std::wstring& folder);

#endif
