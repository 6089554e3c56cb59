/*
 * Warnings before a command reaches the serial driver, for arguments that
 * the driver will silently ignore or that switch everything off: a list it
 * stops reading ("[2, 3]", two blanks in a row), a direction other than 0,
 * 1 or 2, a motor or input of the extension box when comZendro.INI says
 * there is none. The list is read by the driver's own decoder, so what the
 * warning says is what the driver will do. Pure code.
 */
#ifndef WARNINGS_H
#define WARNINGS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "language.h"

/* slave_mode as the driver holds it: 0 before the first vorbereitung (the
   driver then sends both boxes' frames), 1 master box alone, 2 with the
   extension box */
std::vector<std::string> argument_warnings(const parsed_line& command, int32_t slave_mode, language lang);

/* the numbers the serial driver acts on for a list text, in order: the
   items before the first one it cannot read */
std::vector<int32_t> list_items_read(const std::string& list_text);

#endif
