/*
 * Reading one console line; see command_line.h.
 *
 * A line is words separated by blanks or tabs. A word that starts with '['
 * runs to its matching ']' and may hold blanks: it is a list text, and it is
 * handed to the driver exactly as typed, as the host hands over the text of
 * a Logo list. A '#' outside a list text starts a comment. Texts in German
 * are code page 1252, with German quotation marks (0x84 ... 0x93).
 */
#include "command_line.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Turns one typed line into a parsed_line: either the ordinal of a driver export with its checked
// arguments, or an error worded in the chosen language. parse_command_line cuts the line into
// words with split, looks the first one up in the commands table and has read_argument check the
// others against the kinds listed there. The same table feeds the usage texts, the help listing
// and the suggestions for mistyped names. Failures travel back as text in an error field, and the
// parser returns them as a result of kind bad. Nothing is kept between calls.
struct command_info {
    const char* name;
    int ordinal;
    int argument_count;
    argument_kind kinds[2];
    const char* usage_de;
    const char* usage_en;
    const char* meaning_de;
    const char* meaning_en;
};

// Names must be lower case, because the typed word is folded before it is compared. argument_count
// may not exceed two, the size of both kinds and parsed_line::numbers; an empty {} leaves both
// kinds at none. Some German texts are split into two literals because a hex escape swallows every
// hex digit after it: without the break, the f after \xF6 would become part of the character code.
const command_info commands[] = {
    {"vorbereitung", 1, 0, {}, "vorbereitung", "vorbereitung", "Interface vorbereiten (Port \xF6" "ffnen, Interface suchen)",
     "prepare the interface"},
    {"einschalten", 2, 1, {argument_kind::number_or_list}, "einschalten N | [N ...]", "einschalten N | [N ...]",
     "Motoren einschalten, Richtung 1 (Listen nur mit comZendro.dll)",
     "outputs on, direction 1 (lists with comZendro.dll only)"},
    {"ausschalten", 3, 1, {argument_kind::number_or_list}, "ausschalten N | [N ...]", "ausschalten N | [N ...]",
     "Motoren ausschalten", "outputs off"},
    {"allesaus", 4, 0, {}, "allesaus", "allesaus", "alle Ausg\xE4nge aus", "every output off"},
    {"motor", 5, 2, {argument_kind::integer, argument_kind::integer}, "motor N RICHTUNG", "motor N DIRECTION",
     "Motor N: 0 aus, 1 oder 2 die Richtung", "motor N: 0 off, 1 or 2"},
    {"ausgangzustand", 6, 0, {}, "ausgangzustand", "ausgangzustand", "welche Motoren der Treiber eingeschaltet hat",
     "the output state"},
    {"schalter", 7, 1, {argument_kind::number_or_list}, "schalter N | [N ...]", "schalter N | [N ...]",
     "ist ein Eingang (1-16) geschlossen?", "is a switch input closed?"},
    {"sensor", 8, 1, {argument_kind::integer}, "sensor KANAL", "sensor CHANNEL",
     "0 Analogeingang 1, jede andere Zahl Analogeingang 2", "0 analog input 1, any other number analog input 2"},
    {"poti", 9, 1, {argument_kind::integer}, "poti KANAL", "poti CHANNEL", "dasselbe wie sensor",
     "the same as sensor"},
    {"pause", 10, 1, {argument_kind::tenths}, "pause ZEHNTEL", "pause TENTHS",
     "warten, in Zehntelsekunden; Esc beendet das Warten", "wait, in tenths of a second; Escape ends it"},
    {"lpt", 11, 0, {}, "lpt", "lpt", "der Befehl f\xFCr den Druckerport", "the parallel-port command"},
    {"gib_fehler", 12, 0, {}, "gib_fehler", "gib_fehler", "der Fehlerstand", "the error state"},
};

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Folds A to Z only and does not ask the locale, so bytes above 0x7F, such as the umlauts of code
// page 1252, pass through unchanged.
std::string lower_case(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

/* a word of the user's, quoted the way the language quotes */
std::string quoted(language lang, const std::string& word)
{
    return lang == language::de ? "\x84" + word + "\x93" : "'" + word + "'";
}

// The offsets count from the start of the line given to split, end being one past the last word,
// and they mean something only when list is not empty. Check error first: when it is set, list may
// still hold the words read before the faulty one.
struct words {
    std::vector<std::string> list;
    size_t first = 0, end = 0;    /* where the words start and stop in the line */
    std::string error;
};

// Each round skips blanks and then takes either a bracketed list or a run up to the next blank or
// '#'. A stored word has at least one character, which read_argument relies on when it looks at
// word[0]. "motor 1 2 # left" gives motor, 1 and 2.
words split(const std::string& line, language lang)
{
    words w;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && is_blank(line[i]))
            ++i;
        if (i == n || line[i] == '#')
            break;
        const size_t start = i;
        if (line[i] == '[') {
            // Counting nested brackets lets only the matching one end the word: in "[1 [2 3]]" the
            // depth goes 1, 2, 1, 0 and the loop stops at the last character. Blanks and '#' in
            // between are ordinary text here.
            int depth = 0;
            for (; i < n; ++i) {
                if (line[i] == '[')
                    ++depth;
                else if (line[i] == ']' && --depth == 0)
                    break;
            }
            // The break leaves i on the closing bracket, so i reaches n only when the depth never
            // came back to zero.
            if (i == n) {
                const std::string text = quoted(lang, line.substr(start));
                w.error = lang == language::de ? "der Liste " + text + " fehlt die schlie\xDF" "ende \x84]\x93"
                                               : "the list text " + text + " has no closing ']'";
                return w;
            }
            // Steps past the bracket so that substr below includes it. Then only a blank, a
            // comment or the end of the line may follow: "[1 2]3" is refused, not read as two
            // words.
            ++i;
            if (i < n && !is_blank(line[i]) && line[i] != '#') {
                const std::string text = quoted(lang, line.substr(start, i - start));
                w.error = lang == language::de ? "Text direkt hinter dem \x84]\x93 von " + text
                                               : "text right after the closing ']' of " + text;
                return w;
            }
        } else {
            while (i < n && !is_blank(line[i]) && line[i] != '#')
                ++i;
        }
        // first is set by the first word alone, while end moves on with each word, so the two
        // finally enclose the command without outer blanks or comment.
        if (w.list.empty())
            w.first = start;
        w.end = i;
        w.list.push_back(line.substr(start, i - start));
    }
    return w;
}

/* [+-]digits, within the 32-bit signed range */
bool read_integer(const std::string& word, int32_t& value, std::string& error, language lang)
{
    const std::string not_whole = quoted(lang, word) + say(lang, " ist keine ganze Zahl", " is not a whole number");
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    // Catches an empty word and a lone sign, which the digit loop below would otherwise let
    // through as 0.
    if (i == word.size()) {
        error = not_whole;
        return false;
    }
    // The magnitude is built without its sign in 64 bits, so that -2147483648, whose positive
    // counterpart does not fit in 32 bits, is still accepted.
    int64_t magnitude = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') {
            error = not_whole;
            return false;
        }
        // Past 0x80000000 the value is out of range for either sign, so it stops growing; it can
        // reach 2147483648 * 10 + 9 at most, and a word of any length cannot overflow 64 bits. The
        // loop still runs to the end, because a letter further on makes the word no number at all.
        if (magnitude <= 0x80000000LL)
            magnitude = magnitude * 10 + (word[i] - '0');
    }
    const int64_t v = negative ? -magnitude : magnitude;
    if (v < INT32_MIN || v > INT32_MAX) {
        error = quoted(lang, word) + say(lang, " passt nicht in 32 Bit", " does not fit in 32 bits");
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

/* [+-]digits[.digits] or [+-].digits; no exponent, so nothing reads as a
   NaN and only an absurdly long number as infinite */
bool read_tenths(const std::string& word, double& value, std::string& error, language lang)
{
    size_t i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        ++i;
    // Digits on both sides of the point count together, so "2." and ".5" pass while "." and "+"
    // fail. Whatever stops the scan early leaves i short of the end: "2,5" stops at the comma and
    // is refused.
    size_t digits = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
        ++digits;
    if (i < word.size() && word[i] == '.')
        for (++i; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
            ++digits;
    if (digits == 0 || i != word.size()) {
        error = quoted(lang, word) +
                say(lang, " ist keine Zahl (Nachkommastellen mit Punkt: 2.5)", " is not a decimal number");
        return false;
    }
    // strtod by itself would also take exponents, hexadecimal numbers and "inf"; the scan above
    // has already turned those away.
    value = strtod(word.c_str(), nullptr);
    if (!isfinite(value)) {
        error = quoted(lang, word) + say(lang, " ist zu gro\xDF", " is too large");
        return false;
    }
    return true;
}

// Checks one word against the kind the table gives for its position and stores it in out. On false
// the reason is in out.error, and other fields of out may already be filled, so the caller must
// drop them.
bool read_argument(const command_info& info, int index, const std::string& word, parsed_line& out, language lang)
{
    const bool list = word[0] == '[';
    const std::string no_list =
        std::string(info.name) + say(lang, " nimmt eine Zahl, keine Liste", " takes a number, not a list");
    switch (info.kinds[index]) {
    case argument_kind::number_or_list:
        if (list) {
            out.is_list = true;
            out.list_text = word;
            return true;
        }
        if (!read_integer(word, out.numbers[index], out.error, lang)) {
            // Replaces the wording read_integer left, since a list would have been accepted here
            // too.
            out.error = quoted(lang, word) +
                        say(lang, " ist weder eine Zahl noch eine Liste (die mit \x84[\x93 beginnt)",
                            " is neither a number nor a list text (which starts with '[')");
            return false;
        }
        // The bounds are not those of a signed 16-bit integer: 32768 still passes and -32768 does
        // not. A number outside them must not reach the driver, which would take it for the
        // address of a list text.
        if (out.numbers[index] < smallest_value_argument || out.numbers[index] > largest_value_argument) {
            out.error = word + say(lang,
                                   " liegt au\xDF" "erhalb von -32767..32768, der Zahlen, die Karvi als Wert "
                                   "\xFC" "bergibt",
                                   " is outside -32767..32768, the numbers the host passes as values");
            return false;
        }
        return true;
    case argument_kind::integer:
        if (list) {
            out.error = no_list;
            return false;
        }
        return read_integer(word, out.numbers[index], out.error, lang);
    case argument_kind::tenths:
        if (list) {
            out.error = no_list;
            return false;
        }
        return read_tenths(word, out.tenths, out.error, lang);
    case argument_kind::none:
        break;
    }
    return false;
}

// Starts from an empty result, so that arguments read before the failure do not travel along with
// the error.
parsed_line bad(const std::string& why)
{
    parsed_line out;
    out.kind = line_kind::bad;
    out.error = why;
    return out;
}

/* edits (insert, delete, change, swap two neighbours) from a to b */
size_t edit_distance(const std::string& a, const std::string& b)
{
    // d[i][j] holds the edits between the first i characters of a and the first j of b. Row 0 and
    // column 0 are pure insertions or deletions, and the answer ends up in the last cell.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t best = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            best = std::min(best, std::min(d[i - 1][j], d[i][j - 1]) + 1);
            // Two swapped neighbours count as one edit: "mtoor" is 1 away from "motor". As two
            // separate changes they would cost 2, more than suggest_command allows for a name of
            // five letters.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, d[i - 2][j - 2] + 1);
            d[i][j] = best;
        }
    return d[a.size()][b.size()];
}

/* the console's own words, besides the driver's twelve */
const char* const own_words[] = {"hilfe", "ende", "help", "quit"};

/* a word as long as the longest name and two edits more: no name is close
   to anything longer, and the edit distance costs the product of the
   lengths */
const size_t longest_suggestible = 16;

/* a word of the user's in a message: a very long one cut short */
std::string shown_word(const std::string& word)
{
    const size_t shown = 40;
    return word.size() <= shown ? word : word.substr(0, shown) + "...";
}

}

std::string suggest_command(const std::string& typed)
{
    if (typed.size() > longest_suggestible)
        return std::string();
    const std::string word = lower_case(typed);
    std::vector<std::string> names(std::begin(own_words), std::end(own_words));
    for (const command_info& info : commands)
        names.push_back(info.name);
    std::string best;
    size_t best_distance = 0;
    for (const std::string& name : names) {
        /* "schalt" for "schalter", "gib" for "gib_fehler": the start of a name */
        const bool start = word.size() >= 3 && name.compare(0, word.size(), word) == 0;
        const size_t distance = start ? 1 : edit_distance(word, name);
        /* two edits in a long name, one in a short one: more would suggest
           "lpt" for any three letters */
        const size_t allowed = name.size() >= 6 ? 2 : 1;
        // The strict comparison keeps the earlier name on a tie: "aus" begins both ausschalten and
        // ausgangzustand, and the first in the table wins.
        if (distance <= allowed && (best.empty() || distance < best_distance)) {
            best = name;
            best_distance = distance;
        }
    }
    return best;
}

parsed_line parse_command_line(const std::string& raw, language lang)
{
    std::string line = raw;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // Errors are tested before the empty list, because a line that starts with an unclosed list
    // has an error and no words, and would otherwise pass as blank.
    const words w = split(line, lang);
    if (!w.error.empty())
        return bad(w.error);
    if (w.list.empty())
        return parsed_line();

    const std::string name = lower_case(w.list[0]);
    const int given = static_cast<int>(w.list.size()) - 1;
    const bool quit = name == "ende" || name == "quit";
    if (quit || name == "hilfe" || name == "?" || name == "help") {
        if (given != 0)
            return bad(name + say(lang, " nimmt nichts dahinter", " takes no arguments"));
        parsed_line out;
        out.kind = quit ? line_kind::quit : line_kind::help;
        return out;
    }
    for (const command_info& info : commands) {
        if (name != info.name)
            continue;
        // The count is settled before any argument is read, so the loop below stays within
        // info.kinds and out.numbers.
        if (given != info.argument_count) {
            const std::string usage = lang == language::de ? info.usage_de : info.usage_en;
            if (lang == language::de)
                return bad(std::string(info.name) + " braucht " +
                           (info.argument_count == 0   ? std::string("keine Angabe")
                            : info.argument_count == 1 ? std::string("eine Angabe")
                                                       : std::to_string(info.argument_count) + " Angaben") +
                           " (" + usage + "), hat " + std::to_string(given));
            return bad(std::string(info.name) + " takes " + std::to_string(info.argument_count) +
                       (info.argument_count == 1 ? " argument" : " arguments") + " (" + usage + "), got " +
                       std::to_string(given));
        }
        parsed_line out;
        out.ordinal = info.ordinal;
        out.argument_count = given;
        // Cut from the line itself and not joined from the words, so the spacing between them
        // stays as typed: "  motor 1 2  # x" has first 2 and end 11 and gives "motor 1 2".
        out.text = line.substr(w.first, w.end - w.first);
        for (int i = 0; i < given; ++i)
            if (!read_argument(info, i, w.list[i + 1], out, lang))
                return bad(out.error);
        // Set only after every argument has passed, so a result of this kind is complete.
        out.kind = line_kind::command;
        return out;
    }
    const std::string suggestion = suggest_command(w.list[0]);
    std::string why = say(lang, "unbekannter Befehl ", "unknown command ") + quoted(lang, shown_word(w.list[0]));
    if (!suggestion.empty())
        why += say(lang, "; meinten Sie ", "; did you mean ") + quoted(lang, suggestion) + "?";
    return bad(why + say(lang, " (hilfe zeigt die Befehle)", " (help lists the commands)"));
}

// Returns a pointer into the constant table, or an empty text for an ordinal the table does not
// have, so the result is never null.
const char* command_usage(int ordinal, language lang)
{
    for (const command_info& info : commands)
        if (info.ordinal == ordinal)
            return lang == language::de ? info.usage_de : info.usage_en;
    return "";
}

std::string command_summary(language lang)
{
    std::string text;
    for (const command_info& info : commands) {
        std::string usage = lang == language::de ? info.usage_de : info.usage_en;
        // Pads the usage so that the meanings start in column 28, lined up with the fixed lines
        // added below. resize would also cut a usage longer than 26 characters; the longest in the
        // table has 23.
        usage.resize(26, ' ');
        text += "  " + usage + (lang == language::de ? info.meaning_de : info.meaning_en) + "\n";
    }
    if (lang == language::de)
        text += "  hilfe oder ?              diese Liste\n"
                "  ende                      alles ausschalten und beenden (ebenso das Ende eines Skripts,\n"
                "                            Strg+C und das Schlie\xDF" "en des Fensters)\n"
                "  # ...                     ein Kommentar\n";
    else
        text += "  help or ?                 this list\n"
                "  quit                      end the session (so does the end of the input)\n"
                "  # ...                     a comment\n";
    return text;
}
