/*
 * The drivers' results in words; see result_text.h.
 */
#include "result_text.h"

#include <stdio.h>

#include "driver_exports.h"

namespace {

/* the value the serial driver's sensor and poti make of a missing reply */
const int32_t analog_no_reply = NO_REPLY >> 2;

// Gives the value twice, in decimal and as eight hex digits. Going through uint32_t first keeps a
// negative value at 32 bits, so -1 becomes "-1 (0xFFFFFFFF)".
std::string plain_number(int32_t value)
{
    char text[40];
    snprintf(text, sizeof text, "%ld (0x%08lX)", static_cast<long>(value),
             static_cast<unsigned long>(static_cast<uint32_t>(value)));
    return text;
}

// Expects a value that has passed is_word. The callers check first, so four hex digits are enough.
std::string hex16(int32_t value)
{
    char text[16];
    snprintf(text, sizeof text, "(0x%04lX)", static_cast<unsigned long>(value));
    return text;
}

// Negative values and 131071, the mark for a missing reply, both fall outside this range.
bool is_word(int32_t value)
{
    return value >= 0 && value <= 0xFFFF;
}

/* what an exchange's value says about the box, behind a command's own words */
std::string reply_part(int32_t value, bool input_word, language lang)
{
    // Without an input word the value is the vendor library's status, so it is not decoded even
    // when it would fit into 16 bits.
    if (!input_word)
        return "; " + vendor_answer(value, lang);
    // This test has to come before is_word, which also rejects 131071 and would have the missing
    // reply shown as a plain number.
    if (value == static_cast<int32_t>(NO_REPLY))
        return say(lang, "; keine Antwort vom Interface", "; no reply from the interface");
    if (!is_word(value))
        return say(lang, "; R\xFC" "ckgabe ", "; returned ") + plain_number(value);
    return say(lang, "; Eing\xE4nge: ", "; inputs: ") + input_word_text(value, lang);
}

}

// Example: 0x0021 has the pairs 01, 00, 10 from the bottom, which gives motor 1 direction 1, motor
// 2 off and motor 3 direction 2.
std::string output_word_text(int32_t value, language lang)
{
    if (!is_word(value))
        return plain_number(value);
    /* two bits a motor: the lower one direction 1, the upper one direction 2 */
    static const char* const directions[4] = {nullptr, "1", "2", "1+2"};
    std::string text;
    for (int motor = 1; motor <= 8; ++motor) {
        // Motor 1 sits in bits 0 and 1, motor 8 in bits 14 and 15.
        const int bits = (value >> (2 * (motor - 1))) & 3;
        // Skipping a motor that is off also keeps the null entry directions[0] out of the string.
        if (bits == 0)
            continue;
        // German puts a comma before each motor but the first, English a blank after each one.
        // That is why the return below adds a blank only for German.
        if (lang == language::de)
            text += (text.empty() ? "" : ", ") + std::string("Motor ") + std::to_string(motor) + ": Richtung " +
                    directions[bits];
        else
            text += "M" + std::to_string(motor) + "=" + directions[bits];
        text += lang == language::de ? "" : " ";
    }
    if (text.empty())
        return say(lang, "alle Motoren aus ", "all off ") + hex16(value);
    return text + (lang == language::de ? " " : "") + hex16(value);
}

// Bit 0 is input 1 and bit 15 is input 16, so 0x0102 lists inputs 2 and 9. The missing reply is
// told apart first, because it is no 16-bit word.
std::string input_word_text(int32_t value, language lang)
{
    if (value == static_cast<int32_t>(NO_REPLY))
        return say(lang, "keine Antwort", "no reply");
    if (!is_word(value))
        return plain_number(value);
    std::string text;
    for (int input = 1; input <= 16; ++input)
        if (value & (1 << (input - 1)))
            text += " " + std::to_string(input);
    if (text.empty())
        return say(lang, "alle offen ", "all open ") + hex16(value);
    return say(lang, "geschlossen:", "closed") + text + " " + hex16(value);
}

// Only 1 and 0 count as readings. Any other AL is shown in hex instead of being taken for closed.
std::string switch_text(uint8_t al, language lang)
{
    if (al == 1)
        return say(lang, "geschlossen", "closed");
    if (al == 0)
        return say(lang, "offen", "open");
    char text[64];
    snprintf(text, sizeof text, say(lang, "AL = 0x%02X, weder 1 noch 0", "AL = 0x%02X, neither 1 nor 0"), al);
    return text;
}

std::string analog_text(int32_t value, language lang)
{
    // Compares with the shifted mark, 131071 >> 2 = 32767, and not with NO_REPLY itself.
    if (value == analog_no_reply)
        return say(lang, "keine Antwort", "no reply");
    return std::to_string(value);
}

// Directions 0, 1 and 2 concern motor n alone. With any other direction the text leaves the motor
// out and reports every output off, naming the direction that was given.
std::string motor_result(int32_t n, int32_t direction, int32_t value, bool input_word, language lang)
{
    std::string text;
    const std::string motor = say(lang, "Motor ", "motor ") + std::to_string(n);
    if (direction == 0)
        text = motor + say(lang, " aus", " off");
    else if (direction == 1 || direction == 2)
        text = motor + say(lang, " Richtung ", " direction ") + std::to_string(direction);
    else
        text = say(lang, "alle Ausg\xE4nge aus (Richtung ", "every output off (direction ") +
               std::to_string(direction) + ")";
    return text + reply_part(value, input_word, lang);
}

std::string all_off_result(int32_t value, bool input_word, language lang)
{
    return say(lang, "alle Ausg\xE4nge aus", "every output off") + reply_part(value, input_word, lang);
}

// Words the request, not an answer from the box. The count picks singular or plural, and motors is
// inserted as it stands.
std::string switching_result(bool on, const std::string& motors, size_t count, language lang)
{
    if (count == 0)
        return say(lang, "kein Motor geschaltet", "no motor switched");
    const std::string what = (count == 1 ? say(lang, "Motor ", "motor ") : say(lang, "Motoren ", "motors ")) + motors;
    if (on)
        return what + say(lang, " eingeschaltet (Richtung 1)", " on (direction 1)");
    return what + say(lang, " ausgeschaltet", " off");
}

std::string switch_result(const std::string& argument, bool is_list, uint8_t al, reply_check check,
                          language lang)
{
    const std::string what = is_list ? argument : say(lang, "Eingang ", "input ") + argument;
    // Comes before AL is looked at: a silent box also reads 0, which would otherwise be worded as
    // open. The values not_made and answered are treated alike here.
    if (check == reply_check::silent)
        return what + say(lang, ": keine Antwort vom Interface", ": no reply from the interface");
    // For a list, 1 means that at least one input is closed and 0 that none is. An AL above 1
    // falls through to switch_text, which shows it in hex.
    if (is_list && al <= 1)
        return what + (al == 1 ? say(lang, ": mindestens einer geschlossen", ": at least one closed")
                               : say(lang, ": alle offen", ": all open"));
    return what + ": " + switch_text(al, lang);
}

std::string analog_result(int32_t channel, int32_t value, bool input_word, language lang)
{
    /* as the check program's live page names them: Analog 1 and Analog 2 */
    const std::string which = say(lang, "Analogeingang ", "analog input ") + std::string(channel == 0 ? "1" : "2");
    // The 32767 test in analog_text applies only on this path. From the USB driver 32767 is
    // printed as an ordinary number, and only negative values are worded as an answer of the
    // library.
    if (input_word)
        return which + ": " + analog_text(value, lang);
    return which + ": " + (value < 0 ? vendor_answer(value, lang) : std::to_string(value));
}

std::string vendor_answer(int32_t value, language lang)
{
    return say(lang, "R\xFC" "ckgabe von Zendro40.DLL: ", "Zendro40.DLL returned ") + plain_number(value);
}

std::string usb_list_result(int ordinal, uint32_t address, uint8_t al, language lang)
{
    std::string text = say(lang, "die Liste ging als Zahl ", "the list went as the number ") +
                       std::to_string(address) + say(lang, " an Zendro40.DLL, nicht als ", " to Zendro40.DLL, not as ");
    // Ordinal 7 is worded as schalter, the one call here whose AL is reported. Every other ordinal
    // is worded as a motor list and al is ignored.
    if (ordinal != 7)
        return text + say(lang, "Motoren", "motors");
    return text + say(lang, "Eing\xE4nge; schalter gibt ", "inputs; schalter gives ") + std::to_string(al);
}

std::string pause_result(unsigned milliseconds, language lang)
{
    char text[48];
    // Hundredths are cut off, not rounded: 1999 ms gives 1 and 999 / 10 = 99, so "1,99 s" in
    // German and "1.99 s" in English.
    snprintf(text, sizeof text, "%u%c%02u s", milliseconds / 1000, lang == language::de ? ',' : '.',
             (milliseconds % 1000) / 10);
    return say(lang, "nach ", "done after ") + std::string(text) + say(lang, " zur\xFC" "ck", "");
}
