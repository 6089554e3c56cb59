/*
 * Warnings about arguments; see warnings.h.
 */
#include "warnings.h"

#include "number_or_list.h"

namespace {

struct decoded_list {
    std::vector<int32_t> items;   /* the items the driver acts on, in order */
    argument_outcome outcome = not_a_list;
};

void collect(int32_t value, void* context)
{
    static_cast<decoded_list*>(context)->items.push_back(value);
}

decoded_list decode(const std::string& text)
{
    decoded_list list;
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
    if (text.find(',') != std::string::npos)
        return say(lang, "Listenelemente werden nur durch ein Leerzeichen getrennt, nicht durch Kommas",
                   "items are separated by one blank, not by commas");
    if (text.find("  ") != std::string::npos)
        return say(lang, "zwei Leerzeichen hintereinander lesen sich als leeres Element",
                   "two blanks in a row read as an empty item");
    if (text == "[]" || text == "[ ]")
        return say(lang, "die Liste ist leer", "the list is empty");
    return say(lang, "ein Element ist keine ganze Zahl", "an item is not a whole number");
}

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

}

std::vector<int32_t> list_items_read(const std::string& list_text)
{
    return decode(list_text).items;
}

std::vector<std::string> argument_warnings(const parsed_line& c, int32_t slave_mode, language lang)
{
    std::vector<std::string> out;
    if (c.kind != line_kind::command)
        return out;
    const bool number_or_list = c.ordinal == 2 || c.ordinal == 3 || c.ordinal == 7;
    if (c.ordinal == 5 && (c.numbers[1] < 0 || c.numbers[1] > 2))
        out.push_back(say(lang, "Richtung ", "direction ") + std::to_string(c.numbers[1]) +
                      say(lang, " gibt es nicht (0 aus, 1, 2): der Treiber schaltet damit alle Ausg\xE4nge aus",
                          " does not exist (0 off, 1, 2): the driver switches every output off with it"));

    /* the numbers the driver will act on */
    std::vector<int32_t> numbers;
    if (c.ordinal == 5) {
        numbers.push_back(c.numbers[0]);
    } else if (number_or_list && c.is_list) {
        const decoded_list list = decode(c.list_text);
        if (list.outcome == list_stopped)
            out.push_back(stop_warning(c, list, lang));
        numbers = list.items;
    } else if (number_or_list) {
        numbers.push_back(c.numbers[0]);
    }

    if (slave_mode != 1)
        return out;
    const bool motors = c.ordinal != 7;
    for (int32_t n : numbers) {
        const bool extension = motors ? n >= 5 && n <= 8 : n >= 9 && n <= 16;
        /* a direction that switches all off reaches the master box too */
        if (extension && !(c.ordinal == 5 && (c.numbers[1] < 0 || c.numbers[1] > 2))) {
            out.push_back(no_extension_warning(n, motors, lang));
            break;
        }
    }
    return out;
}
