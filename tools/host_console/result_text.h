/*
 * The drivers' results in words, each worded for its command. Both drivers
 * hand back plain numbers: the serial driver the box's input word (or
 * 131071 when the box did not answer), its output word and scaled analog
 * values; the USB driver whatever the vendor library returned. A reply
 * that never came reads "keine Antwort", never "offen". Values that fit
 * none of the readings are shown as the number they are. Pure code.
 */
#ifndef RESULT_TEXT_H
#define RESULT_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "language.h"

/* ausgangzustand: "Motor 1: Richtung 1, Motor 3: Richtung 2 (0x0021)",
   "alle Motoren aus (0x0000)"; in English "M1=1 M3=2 (0x0021)", "all off" */
std::string output_word_text(int32_t value, language lang);

/* an input word: "geschlossen: 2 9 (0x0102)", "alle offen (0x0000)",
   "keine Antwort" for 131071 */
std::string input_word_text(int32_t value, language lang);

/* AL of schalter: "geschlossen" or "offen" */
std::string switch_text(uint8_t al, language lang);

/* sensor, poti: "128", or "keine Antwort" for 32767 */
std::string analog_text(int32_t value, language lang);

/* motor N D: "Motor 1 Richtung 2; Eing\xE4nge: alle offen (0x0000)",
   "Motor 1 aus; keine Antwort vom Interface"; when value is no input word
   (the USB driver hands on the vendor library's status), "; R\xFC" "ckgabe
   von Zendro40.DLL: 0 (0x00000000)" */
std::string motor_result(int32_t n, int32_t direction, int32_t value, bool input_word, language lang);

/* allesaus: "alle Ausg\xE4nge aus; ..." as for motor */
std::string all_off_result(int32_t value, bool input_word, language lang);

/* einschalten, ausschalten: what was asked of the motors ("Motor 3
   eingeschaltet (Richtung 1)", "Motoren 1 3 ausgeschaltet", "kein Motor
   geschaltet"); motors names them, count says how many */
std::string switching_result(bool on, const std::string& motors, size_t count, language lang);

/* Whether the box answered a schalter that read 0, found by one more
   exchange that changes nothing (the serial driver reads 0 for no reply). */
enum class reply_check { not_made, answered, silent };

/* schalter: "Eingang 2: geschlossen", "[1 2]: alle offen",
   "Eingang 2: keine Antwort vom Interface" */
std::string switch_result(const std::string& argument, bool is_list, uint8_t al, reply_check check,
                          language lang);

/* sensor, poti: "Analogeingang 1: 150", "Analogeingang 2: keine Antwort";
   from the USB driver (input_word false) the vendor library's value as it
   is, a negative one as its answer: "Analogeingang 1: R\xFC" "ckgabe von
   Zendro40.DLL: -1 (0xFFFFFFFF)" */
std::string analog_result(int32_t channel, int32_t value, bool input_word, language lang);

/* what the USB driver hands on from the vendor library where it is no
   reading: "R\xFC" "ckgabe von Zendro40.DLL: -1 (0xFFFFFFFF)" */
std::string vendor_answer(int32_t value, language lang);

/* einschalten, ausschalten, schalter with a list, through the USB driver,
   which hands the list's address on as a number: "die Liste ging als Zahl
   4206592 an Zendro40.DLL, nicht als Motoren" (for schalter, "... nicht
   als Eing\xE4nge; schalter gibt 0") */
std::string usb_list_result(int ordinal, uint32_t address, uint8_t al, language lang);

/* pause: "nach 1,00 s zur\xFC" "ck" */
std::string pause_result(unsigned milliseconds, language lang);

#endif
