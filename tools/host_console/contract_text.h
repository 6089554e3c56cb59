/*
 * What the console tells its user about a breach of the calling contract
 * that a driver call committed. Only what harms the host is said: a
 * register the host keeps, the stack pointer, the x87 register stack or
 * control word changed, or an x87 exception flag left set whose exception
 * the host's control word leaves unmasked, so that the host traps at its
 * next floating-point instruction. A flag the host masks (inexact, as a
 * message box shown on a real display leaves it) is no harm and is not
 * mentioned. Pure code.
 */
#ifndef CONTRACT_TEXT_H
#define CONTRACT_TEXT_H

#include <stdint.h>

#include <string>
#include <vector>

#include "contract_breach.h"
#include "language.h"

/* one line a harm, without the "Achtung: " in front; none when the breach
   does the host no harm under host_control_word */
std::vector<std::string> breach_text(const contract_breach& breach, uint16_t host_control_word, language lang);

#endif
