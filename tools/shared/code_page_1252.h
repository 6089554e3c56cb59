/*
 * Code page 1252, the Windows ANSI code page of a German PC and of every
 * text of the drivers and tools: which byte stands for a Unicode
 * character. Used where the tools decode what Notepad saves (UTF-8,
 * UTF-16) themselves rather than through Windows, so that the result does
 * not depend on the PC's own code page and is tested natively. Pure code.
 */
#ifndef CODE_PAGE_1252_H
#define CODE_PAGE_1252_H

#include <stdint.h>

/* the byte, or -1 when code page 1252 has no such character; as Windows
   converts, the five bytes 1252 leaves free (0x81, 0x8D, 0x8F, 0x90,
   0x9D) stand for the code points of the same number */
int code_page_1252_byte(uint32_t code_point);

#endif
