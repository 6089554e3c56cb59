/*
 * What kind of program file a DLL is, from its first bytes: a 32-bit
 * Windows DLL (machine i386) is the only kind a 32-bit host can load.
 * Pure code, so odd and broken headers are checked natively.
 */
#ifndef PE_HEADER_H
#define PE_HEADER_H

#include <stddef.h>
#include <stdint.h>

enum pe_kind { pe_not_a_program, pe_dll_i386, pe_dll_64bit, pe_dll_other, pe_not_a_dll };

/* data: the file's first bytes (the first 4 KiB are enough) */
pe_kind pe_kind_of(const uint8_t* data, size_t size);

#endif
