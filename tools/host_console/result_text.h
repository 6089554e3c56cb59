/*
 * The drivers' results in words. Both drivers hand back plain numbers: the
 * serial driver the box's input word (or 131071 when the box did not
 * answer), its output word and scaled analog values; the USB driver
 * whatever the vendor library returned. Values that fit none of the
 * readings below are shown as the number they are. Pure code.
 */
#ifndef RESULT_TEXT_H
#define RESULT_TEXT_H

#include <stdint.h>

#include <string>

/* ausgangzustand: "M1=1 M3=2 (0x0021)" or "all off (0x0000)" */
std::string output_word_text(int32_t value);

/* motor, allesaus: "closed 2 9 (0x0102)", "all open (0x0000)", "no reply" */
std::string input_word_text(int32_t value);

/* schalter, from AL: "closed" or "open" */
std::string switch_text(uint8_t al);

/* sensor, poti: "128", or "no reply" for 32767 */
std::string analog_text(int32_t value);

#endif
