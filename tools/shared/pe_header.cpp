/*
 * Reading the PE header: the DOS header points to "PE\0\0", which is
 * followed by the machine and the characteristics.
 */
#include "pe_header.h"

namespace {
// The top byte is cast before its shift, because a value from 0x80 up would not fit a signed int.
uint32_t read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}

pe_kind pe_kind_of(const uint8_t* data, size_t size)
{
    // 0x40 bytes make the offset field at 0x3C readable.
    if (size < 0x40 || data[0] != 'M' || data[1] != 'Z')
        return pe_not_a_program;
    const uint32_t pe = read32(data + 0x3C);
    // The first test keeps size - pe from wrapping around; 24 bytes cover the signature and the
    // 20-byte file header.
    if (pe > size || size - pe < 24)
        return pe_not_a_program;
    if (data[pe] != 'P' || data[pe + 1] != 'E' || data[pe + 2] != 0 || data[pe + 3] != 0)
        return pe_not_a_program;
    const uint16_t machine = read16(data + pe + 4);
    const uint16_t characteristics = read16(data + pe + 22);
    // Asked before the machine, so an EXE of any machine is pe_not_a_dll.
    if (!(characteristics & 0x2000))
        return pe_not_a_dll;
    if (machine == 0x014C)
        return pe_dll_i386;
    if (machine == 0x8664 || machine == 0xAA64)
        return pe_dll_64bit;
    return pe_dll_other;
}
