/*
 * Writing Name and Slave into comZendro.INI without losing what a teacher
 * or an earlier installer put there: every other line and comment stays as
 * it was. Pure code; ini_file.cpp reads and writes the file.
 */
#ifndef INI_REWRITE_H
#define INI_REWRITE_H

#include <string>

/* The new file for the old one's text in code page 1252 (empty when there
   was none; ini_text.h decodes a file): the first Name of the first [Port]
   and the first Slave of the first [Konfiguration] take the new values
   (an empty value keeps its key as it is), a missing key goes at the end
   of its section, a missing section at the end of the file. Lines, sections
   and keys are found by the profile reader's rules (ini_text.h), so a key
   written without '=' is the one replaced. A comment that stood behind an
   old value moves onto its own line above it, where the driver no longer
   reads it. Lines end in CR LF; a UTF-8 byte-order mark is dropped. */
std::string rewrite_ini(const std::string& old_content, const std::string& name, const std::string& slave);

#endif
