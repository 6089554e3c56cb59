/*
 * Warnings about arguments; see warnings.h.
 */
#include "warnings.h"

#include "number_or_list.h"

namespace {

// Turns one parsed command into the sentences the console prints before the driver is called.
// argument_warnings splits by driver: for usb it looks only at the form of the argument and the
// motor number, for serial it checks the direction, then the list, the ranges and the extension
// box. Lists go through decode, which gathers items and outcome in a decoded_list; list_items_read
// gives the session the same items, so the warning and the printed result rest on one reading.
// Nothing is remembered between commands; the slave mode comes in from the caller.
struct decoded_list {
    std::vector<int32_t> items;   /* the items the driver acts on, in order */
    argument_outcome outcome = not_a_list;
};

// The callback decode gives to decode_list_text. The cast is unchecked, so context must point to a
// decoded_list.
void collect(int32_t value, void* context)
{
    static_cast<decoded_list*>(context)->items.push_back(value);
}

decoded_list decode(const std::string& text)
{
    decoded_list list;
    // list.items fills through collect while this call runs, and the return value tells how the
    // reading ended; after a stop, the items gathered before it are still there.
    list.outcome = decode_list_text(text.c_str(), collect, &list);
    return list;
}

std::string items_text(const std::vector<int32_t>& items)
{
    std::string text;
    for (int32_t v : items)
        text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

/* why the driver stopped reading: the usual slips first */
std::string stop_reason(const std::string& text, language lang)
{
    // The order decides when several slips meet: "[2,  3]" has a comma and two blanks in a row,
    // and only the comma is named.
    if (text.find(',') != std::string::npos)
        return say(lang, "Listenelemente werden nur durch ein Leerzeichen getrennt, nicht durch Kommas",
                   "items are separated by one blank, not by commas");
    if (text.find("  ") != std::string::npos)
        return say(lang, "zwei Leerzeichen hintereinander lesen sich als leeres Element",
                   "two blanks in a row read as an empty item");
    if (text == "[]" || text == "[ ]")
        return say(lang, "die Liste ist leer", "the list is empty");
    // What is left once the tests above have failed, so a new reason has to be tested before this
    // line.
    return say(lang, "ein Element ist keine ganze Zahl", "an item is not a whole number");
}

// Joins three parts: how far the driver reads, why it stops, and what follows for the command.
// With items 2 and 3 read before the stop, einschalten gets "only up to 2 3" and "the rest is not
// switched"; with none, "not at all" and "no motor is switched".
std::string stop_warning(const parsed_line& c, const decoded_list& list, language lang)
{
    const bool is_schalter = c.ordinal == 7;
    std::string text = say(lang, "der Treiber liest ", "the driver reads ") + c.list_text;
    if (list.items.empty())
        text += say(lang, " nicht: ", " not at all: ");
    else
        text += say(lang, " nur bis ", " only up to ") + items_text(list.items) + ": ";
    text += stop_reason(c.list_text, lang);
    if (is_schalter)
        text += say(lang, "; schalter gibt dann immer 0 (offen)", "; schalter then always gives 0 (open)");
    else if (list.items.empty())
        text += say(lang, "; kein Motor wird geschaltet", "; no motor is switched");
    else
        text += say(lang, "; der Rest wird nicht geschaltet", "; the rest is not switched");
    return text;
}

std::string no_extension_warning(int32_t n, bool motor, language lang)
{
    if (motor)
        return say(lang, "Motor ", "motor ") + std::to_string(n) +
               say(lang, " liegt am Erweiterungs-Interface, aber comZendro.INI sagt Slave=1 (ohne Erweiterung): "
                         "der Befehl erreicht kein Interface",
                   " is on the extension box, but comZendro.INI says Slave=1 (no extension box): the command "
                   "reaches no box");
    return say(lang, "Eingang ", "input ") + std::to_string(n) +
           say(lang, " liegt am Erweiterungs-Interface, aber comZendro.INI sagt Slave=1 (ohne Erweiterung): "
                     "er liest immer offen",
               " is on the extension box, but comZendro.INI says Slave=1 (no extension box): it always reads "
               "open");
}

/* motors 1-8, inputs 1-16: what either box has */
std::string no_such_item(const parsed_line& c, int32_t n, driver_kind kind, language lang)
{
    // Ordinal 7 is schalter, whose numbers are inputs; the other commands that get here name
    // motors.
    const bool input = c.ordinal == 7;
    std::string text = (input ? say(lang, "Eingang ", "input ") : say(lang, "Motor ", "motor ")) + std::to_string(n) +
                       (input ? say(lang, " gibt es nicht (Eing\xE4nge 1 bis 16)", " does not exist (inputs 1 to 16)")
                              : say(lang, " gibt es nicht (Motoren 1 bis 8)", " does not exist (motors 1 to 8)"));
    if (kind == driver_kind::usb)
        return text + say(lang, ": usbZendro40.dll gibt die Zahl unver\xE4ndert an Zendro40.DLL weiter",
                          ": usbZendro40.dll hands the number on to Zendro40.DLL as it is");
    if (input)
        return text + say(lang, ": schalter gibt daf\xFCr immer 0 (offen)", ": schalter always gives 0 (open) for it");
    return text + say(lang, ": der Treiber schaltet damit nichts", ": the driver switches nothing with it");
}

std::string usb_list_warning(const parsed_line& c, language lang)
{
    return say(lang, "usbZendro40.dll liest keine Listen: ", "usbZendro40.dll reads no lists: ") + c.list_text +
           say(lang, " geht als eine Zahl (die Adresse des Textes) an Zendro40.DLL, nicht als ",
               " goes to Zendro40.DLL as one number (the address of the text), not as ") +
           (c.ordinal == 7 ? say(lang, "Eing\xE4nge", "inputs") : say(lang, "Motoren", "motors")) +
           say(lang, "; Listen gehen nur mit dem seriellen Interface (comZendro.dll)",
               "; lists work with the serial interface (comZendro.dll) only");
}

bool valid_direction(const parsed_line& c)
{
    // numbers[1] is a direction only for ordinal 5, the motor command; the others count as valid
    // without a look at it.
    return c.ordinal != 5 || (c.numbers[1] >= 0 && c.numbers[1] <= 2);
}

}

std::vector<int32_t> list_items_read(const std::string& list_text)
{
    // The outcome is dropped and the items are not checked against 1-8 or 1-16; a caller that
    // wants real motors filters them itself, as the session does.
    return decode(list_text).items;
}

std::vector<std::string> argument_warnings(const parsed_line& c, driver_kind kind, int32_t slave_mode, language lang)
{
    std::vector<std::string> out;
    if (c.kind != line_kind::command || kind == driver_kind::other)
        return out;
    const bool number_or_list = c.ordinal == 2 || c.ordinal == 3 || c.ordinal == 7;
    const bool input = c.ordinal == 7;
    if (kind == driver_kind::usb) {
        if (number_or_list && c.is_list)
            out.push_back(usb_list_warning(c, lang));
        /* the vendor library's inputs are its own affair */
        const bool motor_number = c.ordinal == 5 || (number_or_list && !input && !c.is_list);
        if (motor_number && (c.numbers[0] < 1 || c.numbers[0] > 8))
            out.push_back(no_such_item(c, c.numbers[0], kind, lang));
        // The checks below describe the serial driver and its INI, so a usb command must not reach
        // them.
        return out;
    }

    if (!valid_direction(c))
        out.push_back(say(lang, "Richtung ", "direction ") + std::to_string(c.numbers[1]) +
                      say(lang, " gibt es nicht (0 aus, 1, 2): der Treiber schaltet damit alle Ausg\xE4nge aus",
                          " does not exist (0 off, 1, 2): the driver switches every output off with it"));

    /* the numbers the driver will act on */
    std::vector<int32_t> numbers;
    // A command that takes neither a motor nor an input leaves numbers empty, and both loops below
    // then pass over it.
    if (c.ordinal == 5) {
        numbers.push_back(c.numbers[0]);
    } else if (number_or_list && c.is_list) {
        const decoded_list list = decode(c.list_text);
        if (list.outcome == list_stopped)
            out.push_back(stop_warning(c, list, lang));
        // Items read before a stop are still acted on, so they are checked too: one command can
        // get the stop warning and a range warning.
        numbers = list.items;
    } else if (number_or_list) {
        numbers.push_back(c.numbers[0]);
    }

    /* a direction that switches all off does so whatever the motor */
    if (!valid_direction(c))
        return out;
    const int32_t last = input ? 16 : 8;
    for (int32_t n : numbers)
        if (n < 1 || n > last) {
            // One warning a command is enough: for motors 9 and 12 only 9 is named.
            out.push_back(no_such_item(c, n, kind, lang));
            break;
        }
    // Only 1 says that the extension box is absent. With 0 the setting is not known yet, or its
    // lookup failed, and with 2 the box is there.
    if (slave_mode != 1)
        return out;
    for (int32_t n : numbers) {
        // The upper limits keep numbers that do not exist out of this warning. For motors 6 and 9
        // with slave_mode 1, 9 was reported above and 6 is reported here.
        const bool extension = input ? n >= 9 && n <= 16 : n >= 5 && n <= 8;
        if (extension) {
            out.push_back(no_extension_warning(n, !input, lang));
            break;
        }
    }
    return out;
}
