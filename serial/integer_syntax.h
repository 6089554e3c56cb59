/*
 * The two integer syntaxes the serial driver reads: the items of a Logo
 * list the host passes (32-bit), and the slave setting of the INI file
 * (64-bit). Both accept decimal and the Pascal-style '$' hexadecimal the
 * host's users write, with small differences that existing lists and INI
 * files rely on. Pure code; texts are given by start and length, so the
 * host's text is read in place and never written.
 */
#ifndef INTEGER_SYNTAX_H
#define INTEGER_SYNTAX_H

#include <stddef.h>
#include <stdint.h>

/* A list item: blanks, then '-'/'+' and decimal digits, or a prefix '$',
   'x', 'X', '0x', '0X' and at most eight significant hex digits (wrapping
   to negative from 80000000), or plain decimal digits. Decimal must fit in
   32 bits signed. Nothing may follow. */
bool parse_list_item(const char* text, size_t length, int32_t* value);

/* The slave setting: blanks, an optional sign, then '$'/'0x'/'0X' and at
   most sixteen significant hex digits (wrapping, then negated by '-'), or
   decimal digits within 64 bits signed. Zero-terminated text. */
bool parse_setting_integer(const char* text, int64_t* value);

/* The slave setting as the driver uses it: 2 (master plus slave box) when
   the text reads as an integer whose low 32 bits are 2, else 1. */
int32_t slave_mode_of(const char* text);

#endif
