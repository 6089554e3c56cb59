/*
 * comZendro.INI's bytes as Windows' profile reader sees them. The file may
 * have been saved by Notepad as ANSI, as UTF-8 with or without a
 * byte-order mark, or as UTF-16 ("Unicode"). Windows reads a UTF-16 LE
 * file as text, but takes a UTF-8 mark for part of the first line, so a
 * section header right behind it is not seen. This file decides which
 * kind a file is (from its bytes, never through the reader, which differs
 * between Windows and its emulators), turns it into the code-page-1252
 * text that can be rewritten, and answers what the reader gives for a key.
 * The line and key rules here are the ones the rewrite uses, so that the
 * rewrite and the reader see the same file. Pure code; texts in code page
 * 1252.
 */
#ifndef INI_TEXT_H
#define INI_TEXT_H

#include <stddef.h>

#include <string>
#include <vector>

enum ini_encoding {
    ini_ansi,           /* no mark: bytes as they are (ANSI, or UTF-8 without a mark) */
    ini_utf8_mark,      /* EF BB BF */
    ini_utf16_le,       /* FF FE */
    ini_utf16_be,       /* FE FF */
    ini_undecodable,    /* zero bytes without a mark, or UTF-16 that does not decode */
};

struct ini_decoded {
    ini_encoding encoding = ini_ansi;
    bool rewritable = true;   /* text holds the whole file in code page 1252 */
    std::string text;         /* the file without its mark, in code page 1252 */
    std::string problem;      /* why it cannot be rewritten, a German sentence */
};

ini_decoded decode_ini(const std::string& bytes);

/* The lines of a text: CR LF, LF and CR alone each end one, as the
   profile reader splits them; a last line without its end counts. */
std::vector<std::string> ini_lines(const std::string& text);

/* A section header: '[' after leading blanks; the name runs to the last
   ']' of the line (so "[Port]]" opens "Port]"). */
bool ini_section_of(const std::string& line, std::string& name);

/* A key line of a section: the key up to the first '=' (the whole line
   when there is none: a key without a value), blanks trimmed; the value
   behind it, untrimmed. Blank lines and comment lines are no key. */
bool ini_key_of(const std::string& line, std::string& key, std::string& value, bool& has_value);

/* Names match as the reader matches them: without regard to ASCII case. */
bool ini_same_name(const std::string& a, const std::string& b);

/* What Windows' GetPrivateProfileStringA gives for key of section from a
   file of these bytes into a buffer of buffer_size characters: the first
   section of that name, its first key of that name; the value trimmed,
   one pair of enclosing quotes dropped; default_value when the section,
   the key or its '=' is missing. */
std::string windows_profile_string(const std::string& bytes, const std::string& section, const std::string& key,
                                   const std::string& default_value, size_t buffer_size);

/* A UTF-8 mark with a section header on the first line behind it: the
   section Windows does not see ("Port" or "Konfiguration" as written), or
   empty. */
std::string section_hidden_by_mark(const std::string& bytes);

#endif
