/*
 * Wording a breach of the calling contract; see contract_text.h.
 */
#include "contract_text.h"

#include <stdio.h>

namespace {

/* the names of the exceptions the host leaves unmasked, in the order of
   their flags */
struct exception_name {
    // A single bit, tested against the harmful flags in breach_text.
    uint16_t flag;
    const char* de;
    const char* en;
};

// The flags are the six exception bits of the x87 status word from lowest to highest; the control
// word keeps the matching mask bits in the same positions. Messages for several flags come out in
// this order.
const exception_name exception_names[] = {
    {x87_invalid_operation, "ung\xFCltige Operation", "invalid operation"},
    {0x02, "nicht normalisierter Operand", "denormal operand"},
    {x87_zero_divide, "Division durch null", "zero divide"},
    {x87_overflow, "\xDC" "berlauf", "overflow"},
    {0x10, "Unterlauf", "underflow"},
    {0x20, "ungenaues Ergebnis", "inexact result"},
};

// Pads with zeros to four digits, so 0x27F reads "027F". A 16-bit value never needs more, and the
// buffer has room for the terminator.
std::string hex4(uint16_t value)
{
    char text[8];
    snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

}

// Tests each kind of breach on its own, so one call can yield several lines, each starting with
// the command's name. An empty result means there is nothing to tell the user.
std::vector<std::string> breach_text(const contract_breach& b, uint16_t host_control_word, language lang)
{
    std::vector<std::string> out;
    const std::string who = b.command + ": ";
    if (b.registers)
        out.push_back(who + say(lang,
                                "der Treiber hat Register ver\xE4ndert, die Karvi beh\xE4lt (EBX, ESI, EDI, EBP); "
                                "Karvi kann danach falsch rechnen oder abst\xFCrzen",
                                "the driver changed registers the host keeps (EBX, ESI, EDI, EBP); the host may "
                                "compute wrongly or crash after it"));
    // The sign is kept in the message, so it shows which way the pointer moved.
    if (b.esp_delta != 0)
        out.push_back(who + say(lang, "der Treiber hat den Stapelzeiger um ", "the driver moved the stack pointer by ") +
                      std::to_string(b.esp_delta) +
                      say(lang, " Bytes verschoben; Karvi kann danach abst\xFCrzen", " bytes; the host may crash after it"));
    if (b.x87_stack)
        out.push_back(who + say(lang,
                                "der Treiber hat den Registerstapel des Gleitkomma-Rechenwerks nicht so "
                                "hinterlassen, wie er ihn fand; Karvi kann danach falsch rechnen",
                                "the driver left the x87 register stack other than it found it; the host may "
                                "compute wrongly after it"));
    // Compares the word before and after the call, not with host_control_word, so the driver is
    // blamed only for a change that happened during its own call.
    if (b.control_after != b.control_before)
        out.push_back(who +
                      say(lang, "der Treiber hat das Steuerwort des Gleitkomma-Rechenwerks ver\xE4ndert (",
                          "the driver changed the x87 control word (") +
                      hex4(b.control_before) + " -> " + hex4(b.control_after) +
                      say(lang, "); Karvi rechnet danach mit anderen Einstellungen als seinen eigenen",
                          "); the host computes with other settings than its own after it"));
    // Two filters in a row: first the flags this call raised, then those the host's control word
    // leaves unmasked. A masked inexact flag therefore yields no line, while an unmasked zero
    // divide does.
    const uint16_t harmful = unmasked_flags(raised_flags(b), host_control_word);
    for (const exception_name& e : exception_names)
        if (harmful & e.flag)
            out.push_back(who + say(lang, "der Treiber hinterl\xE4sst die Gleitkomma-Ausnahme \x84",
                                    "the driver leaves the x87 exception '") +
                          say(lang, e.de, e.en) +
                          say(lang,
                              "\x93 gesetzt, die Karvi nicht ausblendet: bei Karvis n\xE4" "chster Rechnung mit "
                              "Kommazahlen l\xF6st sie einen Fehler aus",
                              "' set, which the host leaves unmasked: the host traps at its next floating-point "
                              "instruction"));
    return out;
}
