/*
 * The setup's switches (see setup_switches.h): the table of what there is,
 * and the reading of the command line's words against it.
 */
#include "setup_switches.h"

#include <algorithm>

#include "command_line_split.h"

namespace {

// Turns the command line into a list of usable switches, a list of unusable ones and notes for the
// log, then writes the first two out as INI text and the usable ones as a summary line.
// read_switches splits the line, joins unquoted values that contain blanks, looks the name up in
// the table and checks the value by its kind. Folders go through folder_problem, which may also
// shorten them. The output functions work from that result, and taken_line relies on its names
// being in the table.
enum value_kind {
    no_value,       /* a switch alone: /S */
    any_value,      /* checked where it is used: /PORT=, /SLAVE= */
    folder_value,   /* a folder to install into */
};

struct switch_rule {
    const wchar_t* name;
    value_kind kind;
};

// Names must stand here in capitals: rule_for raises only the typed letters, so a small letter in
// the table would never match.
const switch_rule rules[] = {
    {L"S", no_value},                 // no window, no questions
    {L"D", folder_value},             // the driver folder
    {L"PORT", any_value},             // Name= in comZendro.INI
    {L"SLAVE", any_value},            // Slave= in comZendro.INI
    {L"UEBUNGSBOX", folder_value},    // Karvi's program folder, for the practice box
    {L"OHNE_PRUEFUNG", no_value},     // without the check program
    {L"OHNE_KONSOLE", no_value},      // without the console
    {L"ALTE_ENTFERNEN", no_value},    // our files go from an earlier install in another folder
    {L"ERHOEHT", no_value},           // the elevated part, started by the setup itself
    {L"NCRC", no_value},              // NSIS's own: its data left unchecked
};

// Raises a to z only, by their distance of 32 (a is 97, A is 65); umlauts and the rest pass
// unchanged, whatever the locale.
wchar_t upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c;
}

const switch_rule* rule_for(const std::wstring& name)
{
    for (const switch_rule& r : rules) {
        const std::wstring known = r.name;
        // The lengths are compared first because std::equal reads as many characters from name as
        // known has; it also keeps PO from matching PORT.
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](wchar_t a, wchar_t b) { return a == upper(b); }))
            return &r;
    }
    return nullptr;
}

bool has_control_character(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x20; });
}

bool starts_a_switch(const command_word& word)
{
    // A word can be empty (a bare ""), so this is tested before its first character is read.
    return !word.text.empty() && word.text[0] == L'/';
}

template <typename T>
void drop(std::vector<T>& list, bool (*match)(const T&, const std::wstring&), const std::wstring& name)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](const T& item) { return match(item, name); }),
               list.end());
}

bool same_taken(const taken_switch& t, const std::wstring& name)
{
    return t.name == name;
}

bool same_name(const std::wstring& n, const std::wstring& name)
{
    return n == name;
}

std::wstring quoted(const std::wstring& seen)
{
    return L"„" + seen + L"“";
}

}

// Trims the caller's string in place, so the value taken later is the trimmed one.
std::wstring folder_problem(std::wstring& folder)
{
    while (!folder.empty() && folder.back() == L' ')
        folder.pop_back();
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    if (folder.empty())
        return L"kein Ordner angegeben";
    if (has_control_character(folder))
        return L"ein Steuerzeichen steht darin";
    if (folder.find(L'"') != std::wstring::npos)
        return L"ein Anführungszeichen kann in keinem Ordner stehen (steht ein \\ direkt vor dem schließenden "
               L"Anführungszeichen, zählt dieses zum Wert: lassen Sie den \\ am Ende weg)";
    if (folder.find(L'/') != std::wstring::npos)
        return L"ein Ordner wird mit \\ geschrieben, nicht mit /";
    const bool drive = folder.size() >= 3 && upper(folder[0]) >= L'A' && upper(folder[0]) <= L'Z' &&
                       folder[1] == L':' && folder[2] == L'\\';
    // Finds the backslash that ends the server name: in \\Server\Freigabe it is at 8. The next
    // line then wants a server name before it and at least one character after it.
    const size_t share = folder.compare(0, 2, L"\\\\") == 0 ? folder.find(L'\\', 2) : std::wstring::npos;
    const bool network = share != std::wstring::npos && share > 2 && share + 1 < folder.size();
    if (!drive && !network)
        return L"der Ordner muss ganz angegeben sein: mit Laufwerk (etwa C:\\Karvi\\Treiber) oder als "
               L"\\\\Server\\Freigabe\\Ordner";
    // The search starts at 2 to pass over the drive's own colon at 1; a later one, as in C:\a:b,
    // is refused.
    const size_t bad = folder.find_first_of(L"*?<>|:", 2);
    if (bad != std::wstring::npos)
        return L"das Zeichen „" + folder.substr(bad, 1) + L"“ kann in keinem Ordnernamen stehen";
    return L"";
}

switch_reading read_switches(const std::wstring& command_line)
{
    switch_reading r;
    const std::vector<command_word> words = split_command_line(command_line);
    std::vector<std::wstring> given;
    // Word 0 is the program itself.
    for (size_t i = 1; i < words.size(); ++i) {
        const command_word& word = words[i];
        if (!starts_a_switch(word)) {
            r.notes.push_back(L"Kein Schalter (ein Schalter beginnt mit /): " +
                              quoted(command_line.substr(word.begin, word.end - word.begin)) +
                              L", nicht beachtet.");
            continue;
        }
        const size_t equals = word.text.find(L'=');
        const bool has_value = equals != std::wstring::npos;
        std::wstring value = has_value ? word.text.substr(equals + 1) : L"";
        size_t end = word.end;
        // a value without quotes runs on over blanks up to the next switch
        if (has_value && !word.quoted) {
            // Moves i on as well, so the words joined to the value are not visited again as words
            // that are no switch. A quoted word ends the value.
            while (i + 1 < words.size() && !starts_a_switch(words[i + 1]) && !words[i + 1].quoted)
                end = words[++i].end;
            // Cut from the raw line rather than glued from the words, so that several blanks in a
            // row survive. In /D=C:\Karvi Schule /S equals is 2, and the value runs from the C to
            // the end of Schule.
            value = command_line.substr(word.begin + equals + 1, end - word.begin - equals - 1);
        }
        const std::wstring seen = quoted(command_line.substr(word.begin, end - word.begin));
        // The name lies between the slash and the =: for /PORT=COM4 equals is 5 and the length 4.
        // Without an =, npos takes the rest of the word.
        const switch_rule* rule = rule_for(word.text.substr(1, equals == std::wstring::npos ? equals : equals - 1));
        if (!rule) {
            r.notes.push_back(L"Unbekannter Schalter " + seen + L", nicht beachtet.");
            continue;
        }
        const std::wstring name = rule->name;
        if (std::find(given.begin(), given.end(), name) != given.end())
            r.notes.push_back(L"/" + name + L" steht mehrmals da: es gilt das letzte, " + seen + L".");
        // Unusable switches are remembered here too, so a repeat is noted even when the first one
        // was refused.
        given.push_back(name);
        std::wstring problem;
        if (rule->kind == no_value) {
            if (has_value)
                r.notes.push_back(seen + L": /" + name + L" hat keinen Wert, was nach dem = steht, zählt nicht.");
            value = L"1";
        } else if (!has_value) {
            problem = L"ohne Wert (so geht es: /" + name + L"=…)";
        } else if (value.empty()) {
            problem = L"der Wert nach dem = ist leer";
        } else if (rule->kind == folder_value) {
            problem = folder_problem(value);
        } else if (has_control_character(value)) {
            problem = L"ein Steuerzeichen steht darin";
        }
        // Removed from both lists before the new result goes in, so a name stands in one of them
        // at most. The last one counts even when it is unusable: /PORT=COM4 /PORT= leaves PORT
        // only in unusable.
        drop(r.taken, same_taken, name);
        drop(r.unusable, same_name, name);
        if (!problem.empty()) {
            r.notes.push_back(seen + L" ist nicht zu verwenden: " + problem + L".");
            r.unusable.push_back(name);
            continue;
        }
        r.taken.push_back({name, value});
    }
    return r;
}

const std::wstring* taken_value(const switch_reading& reading, const std::wstring& name)
{
    // The comparison is exact, so name must be spelled as in the table. The pointer leads into
    // reading and lasts only while that is unchanged.
    for (const taken_switch& t : reading.taken)
        if (t.name == name)
            return &t.value;
    return nullptr;
}

std::wstring switches_ini_text(const switch_reading& reading)
{
    std::wstring text = L"[schalter]\r\n";
    // A value cannot break out of its line, since read_switches refuses control characters, CR and
    // LF among them.
    for (const taken_switch& t : reading.taken)
        text += t.name + L"=" + t.value + L"\r\n";
    text += L"[ungueltig]\r\n";
    for (const std::wstring& name : reading.unusable)
        text += name + L"=1\r\n";
    return text;
}

std::wstring taken_line(const switch_reading& reading)
{
    std::wstring line = L"Schalter:";
    if (reading.taken.empty())
        line += L" keine";
    for (size_t i = 0; i < reading.taken.size(); ++i) {
        const taken_switch& t = reading.taken[i];
        line += (i == 0 ? L" /" : L", /") + t.name;
        // The stored "1" of a switch without a value is left out. The lookup is not tested for
        // null, so the names must come from the table.
        if (rule_for(t.name)->kind != no_value)
            line += L"=" + t.value;
    }
    return line;
}
