/*
 * The setup's command line: Windows' splitting into words, and the
 * switches read from them in each form a school's script or deployment
 * tool writes them. What Windows' own CommandLineToArgvW makes of the same
 * lines is checked under Wine (tests/win/setup/command_line_split_test).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line_split.h"
#include "setup_switches.h"

namespace {

// Reduces the split to the words' texts, dropping position and quoting, so that a whole line can
// be compared with one expected list.
std::vector<std::wstring> texts(const std::wstring& line)
{
    std::vector<std::wstring> t;
    for (const command_word& w : split_command_line(line))
        t.push_back(w.text);
    return t;
}

struct split_case {
    const wchar_t* line;
    std::vector<std::wstring> words;
};

TEST(command_line_split, splits_as_windows_does)
{
    // Each backslash is doubled once more by the C++ literal, so halve them when reading a row. A
    // quote in the middle of a word only switches quoting on or off and does not end the word. The
    // program name is the exception: its closing quote ends it, so "setup.exe"/S gives two words
    // without a blank between them.
    const split_case cases[] = {
        {L"setup.exe", {L"setup.exe"}},
        {L"setup.exe /S  /PORT=COM4", {L"setup.exe", L"/S", L"/PORT=COM4"}},
        {L"\"C:\\Program Files\\setup.exe\" /S", {L"C:\\Program Files\\setup.exe", L"/S"}},
        {L"\"setup.exe\"/S x", {L"setup.exe", L"/S", L"x"}},
        {L"p \"a b\" c", {L"p", L"a b", L"c"}},
        {L"p a\tb", {L"p", L"a", L"b"}},
        {L"p \"/D=C:\\Karvi Schule\\Treiber\"", {L"p", L"/D=C:\\Karvi Schule\\Treiber"}},
        {L"p /D=\"C:\\Karvi Schule\\Treiber\" /S", {L"p", L"/D=C:\\Karvi Schule\\Treiber", L"/S"}},
        {L"p a\\\\b", {L"p", L"a\\\\b"}},                 // backslashes before no quote stay
        {L"p a\\\"b", {L"p", L"a\"b"}},                    // \" is a quote
        {L"p \"a\\\\\" b", {L"p", L"a\\", L"b"}},          // \\" is a backslash and the closing quote
        {L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},              // \\\" is a backslash and a quote
        {L"p /D=\"C:\\Karvi\\\" /S", {L"p", L"/D=C:\\Karvi\" /S"}},   // the quote never closes
        {L"p \"\"", {L"p", L""}},
        {L"p \"a\"\"b\"", {L"p", L"a\"b"}},                // two quotes inside: a quote, and out
        {L"p \"\"\"a\"\"\"", {L"p", L"\"a\""}},            // three in a row: one quote
        {L"p a\"b c\"d", {L"p", L"ab cd"}},
    };
    for (const split_case& c : cases)
        EXPECT_EQ(texts(c.line), c.words) << std::string(c.line, c.line + std::wcslen(c.line));
}

TEST(command_line_split, each_word_knows_where_it_lay)
{
    // The range is half open and covers the raw text with its quotes, unlike the word's text. Here
    // the quoted word lies at 13 to 24 and x at 26 to 27, after two blanks.
    const std::wstring line = L"setup.exe /S \"/D=C:\\a b\"  x";
    const std::vector<command_word> w = split_command_line(line);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(line.substr(w[2].begin, w[2].end - w[2].begin), L"\"/D=C:\\a b\"");
    EXPECT_TRUE(w[2].quoted);
    EXPECT_FALSE(w[1].quoted);
    EXPECT_EQ(line.substr(w[3].begin, w[3].end - w[3].begin), L"x");
}

// One command line without its program name, and what reading it must give. The row's text in what
// only labels a failure.
struct switch_case {
    const char* what;
    const wchar_t* arguments;
    const wchar_t* taken;              // the log's line of what was taken
    // Names, in capitals and without the slash, of switches that were given but ended with no
    // usable value. A later usable value clears the name: /D=Treiber followed by /D=C:\Treiber
    // leaves the list empty, though the note about the first stays.
    std::vector<std::wstring> unusable;
    const wchar_t* note;               // a part of the notes, or null: none
};

// Joins the notes so that one search covers them all. A row therefore passes when its part stands
// in any note, and further notes do not fail it.
std::wstring all_notes(const switch_reading& r)
{
    std::wstring all;
    for (const std::wstring& n : r.notes)
        all += n + L"\n";
    return all;
}

// Makes wide text printable in a failure message; characters outside ASCII become a question mark,
// so this is not for comparing.
std::string narrow(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w)
        s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
}

TEST(setup_switches, every_form_a_script_writes)
{
    // An unquoted value runs on over blanks until a word that starts a new switch: /D=C:\Karvi
    // Schule\Treiber /S splits into three words, and the first two are joined again as the folder.
    // Switch names are put in capitals while values keep their case, so /port=com4 is logged as
    // /PORT=com4. In the row with a backslash before the closing quote, that quote counts as text,
    // the word swallows /S, and neither switch is taken.
    const switch_case cases[] = {
        {"nothing", L"", L"Schalter: keine", {}, nullptr},
        {"d unquoted last, with blanks", L"/S /D=C:\\Karvi Schule\\Treiber",
         L"Schalter: /S, /D=C:\\Karvi Schule\\Treiber", {}, nullptr},
        {"d quoted whole, first", L"\"/D=C:\\Karvi Schule\\Treiber\" /S",
         L"Schalter: /D=C:\\Karvi Schule\\Treiber, /S", {}, nullptr},
        {"d quoted after =, not last", L"/S /D=\"C:\\Karvi Schule\\Treiber\" /PORT=COM4",
         L"Schalter: /S, /D=C:\\Karvi Schule\\Treiber, /PORT=COM4", {}, nullptr},
        {"d unquoted before another switch", L"/D=C:\\Karvi Schule\\Treiber /S",
         L"Schalter: /D=C:\\Karvi Schule\\Treiber, /S", {}, nullptr},
        {"d without blanks, trailing backslash", L"/D=C:\\Treiber\\ /S", L"Schalter: /D=C:\\Treiber, /S", {},
         nullptr},
        {"d on a share", L"/D=\\\\server\\schule\\Karvi", L"Schalter: /D=\\\\server\\schule\\Karvi", {}, nullptr},
        {"practice box quoted whole, first", L"\"/UEBUNGSBOX=C:\\Program Files (x86)\\Karvi\" /S",
         L"Schalter: /UEBUNGSBOX=C:\\Program Files (x86)\\Karvi, /S", {}, nullptr},
        {"practice box quoted whole after the port", L"/PORT=COM5 \"/UEBUNGSBOX=C:\\Program Files (x86)\\Karvi\"",
         L"Schalter: /PORT=COM5, /UEBUNGSBOX=C:\\Program Files (x86)\\Karvi", {}, nullptr},
        {"practice box unquoted with blanks", L"/UEBUNGSBOX=C:\\Program Files (x86)\\Karvi /SLAVE=2",
         L"Schalter: /UEBUNGSBOX=C:\\Program Files (x86)\\Karvi, /SLAVE=2", {}, nullptr},
        {"port quoted whole", L"\"/PORT=COM4\" /S", L"Schalter: /PORT=COM4, /S", {}, nullptr},
        {"port quoted after =", L"/PORT=\"COM4\"", L"Schalter: /PORT=COM4", {}, nullptr},
        {"names in any case", L"/s /port=com4 /Ohne_Konsole", L"Schalter: /S, /PORT=com4, /OHNE_KONSOLE", {},
         nullptr},
        {"a folder not a word of its own", L"/UEBUNGSBOX=C:\\Schüler\\Karvi", L"Schalter: /UEBUNGSBOX=C:\\Schüler\\Karvi",
         {}, nullptr},
        {"backslash before the closing quote", L"/D=\"C:\\Karvi Schule\\\" /S", L"Schalter: keine", {L"D"},
         L"„/D=\"C:\\Karvi Schule\\\" /S“ ist nicht zu verwenden: ein Anführungszeichen"},
        {"relative folder", L"/D=Treiber", L"Schalter: keine", {L"D"}, L"ganz angegeben"},
        {"forward slashes", L"/D=C:/Karvi", L"Schalter: keine", {L"D"}, L"nicht mit /"},
        {"wildcard", L"/D=C:\\Kar*vi", L"Schalter: keine", {L"D"}, L"Zeichen „*“"},
        {"only the server", L"/D=\\\\server", L"Schalter: keine", {L"D"}, L"ganz angegeben"},
        {"empty d", L"/S /D=", L"Schalter: /S", {L"D"}, L"„/D=“ ist nicht zu verwenden: der Wert nach dem = ist leer"},
        {"port without a value", L"/PORT /S", L"Schalter: /S", {L"PORT"}, L"„/PORT“ ist nicht zu verwenden: ohne Wert"},
        {"unknown switch, its words with it", L"/FARBE=blau grün /S", L"Schalter: /S", {},
         L"Unbekannter Schalter „/FARBE=blau grün“, nicht beachtet."},
        {"a word that is no switch", L"Karvi /S", L"Schalter: /S", {}, L"Kein Schalter (ein Schalter beginnt mit /): „Karvi“"},
        {"a flag with a value", L"/OHNE_KONSOLE=ja", L"Schalter: /OHNE_KONSOLE", {}, L"hat keinen Wert"},
        {"twice: the last counts", L"/PORT=COM4 /PORT=COM5", L"Schalter: /PORT=COM5", {},
         L"/PORT steht mehrmals da: es gilt das letzte, „/PORT=COM5“."},
        {"unusable, then usable", L"/D=Treiber /D=C:\\Treiber", L"Schalter: /D=C:\\Treiber", {}, L"ganz angegeben"},
        {"a line break in a value", L"\"/PORT=COM4\nName=COM1\"", L"Schalter: keine", {L"PORT"}, L"Steuerzeichen"},
    };
    for (const switch_case& c : cases) {
        // The program path is quoted and contains a blank, so each row also checks that the first
        // word is skipped as a whole. Were it read as an argument, it would add a note of its own
        // and the rows expecting none would fail.
        const switch_reading r = read_switches(std::wstring(L"\"C:\\Temp\\karvi setup.exe\" ") + c.arguments);
        EXPECT_EQ(taken_line(r), c.taken) << c.what;
        EXPECT_EQ(r.unusable, c.unusable) << c.what;
        // A null note is a strict demand for no notes at all, not a check left out.
        if (c.note)
            EXPECT_NE(all_notes(r).find(c.note), std::wstring::npos) << c.what << ": " << narrow(all_notes(r));
        else
            EXPECT_TRUE(r.notes.empty()) << c.what << ": " << narrow(all_notes(r));
    }
}

TEST(setup_switches, the_answer_file_for_the_script)
{
    // The unquoted folder keeps its blank and ends before /PORT, which has no value and so lands
    // in the second section.
    const switch_reading r = read_switches(L"setup.exe /S /D=C:\\a b /PORT");
    // A flag is written as 1, a switch with a value as that value. Unusable switches are listed by
    // name with 1, so the script can tell a switch given wrongly from one not given. The sections,
    // their order and the CRLF line ends are compared exactly.
    EXPECT_EQ(switches_ini_text(r), L"[schalter]\r\nS=1\r\nD=C:\\a b\r\n[ungueltig]\r\nPORT=1\r\n");
    // An ASSERT, because the next line dereferences the result and must not run without one.
    ASSERT_TRUE(taken_value(r, L"D"));
    EXPECT_EQ(*taken_value(r, L"D"), L"C:\\a b");
    // A switch that was given without a usable value yields nothing here, just like one that was
    // never given.
    EXPECT_FALSE(taken_value(r, L"PORT"));
}

TEST(setup_switches, a_folder_loses_its_trailing_backslashes_but_not_the_roots)
{
    // These are variables because folder_problem trims its argument in place. The blanks at the
    // end of the second must go as well, or the two backslashes before them would not be at the
    // end. A drive root keeps its backslash, since D: alone means the current folder on that
    // drive.
    std::wstring root = L"D:\\", deep = L"D:\\Karvi\\\\  ";
    EXPECT_EQ(folder_problem(root), L"");
    EXPECT_EQ(root, L"D:\\");
    EXPECT_EQ(folder_problem(deep), L"");
    EXPECT_EQ(deep, L"D:\\Karvi");
}

}
