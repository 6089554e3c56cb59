/*
 * Warnings before a command reaches the driver, for arguments that the
 * driver will silently ignore or that switch everything off. The serial
 * driver: a list it stops reading ("[2, 3]", two blanks in a row), a
 * direction other than 0, 1 or 2, a motor outside 1-8 or an input outside
 * 1-16, a motor or input of the extension box when comZendro.INI says
 * there is none; the list is read by the driver's own decoder, so what the
 * warning says is what the driver will do. The USB driver hands every
 * argument on as the 32-bit value it is: a list goes to the vendor library
 * as the address of its text, and a motor outside 1-8 as it is. Pure code.
 */
#ifndef WARNINGS_H
#define WARNINGS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "driver_kind.h"
#include "language.h"

/* slave_mode as the driver holds it: 0 before the first vorbereitung (the
   driver then sends both boxes' frames), 1 master box alone, 2 with the
   extension box */
std::vector<std::string> argument_warnings(const parsed_line& command, driver_kind kind, int32_t slave_mode,
                                           language lang);

/* the numbers the serial driver acts on for a list text, in order: the
   items before the first one it cannot read */
std::vector<int32_t> list_items_read(const std::string& list_text);

#endif
