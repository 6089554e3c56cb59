/*
 * Judging a folder's text, and the words for a folder that is not taken.
 */
#include "handed_folder.h"

namespace {

// Decides from the text alone whether a folder may receive comZendro.INI, and words the refusal
// when it may not. judge_folder_option checks how the option was given and passes its value to
// judge_folder_text, which trims it and tests it in a fixed order, where the first failing test
// gives the verdict. root_length is the shared notion of an absolute path: the judgement and
// folder_root both rest on it. The verdicts about missing or unreachable folders are not produced
// here, though folder_refusal_text has words for them.
const size_t ini_name_length = 14;   /* "\comZendro.INI" */
const size_t max_path = 260;         /* with its closing zero */

bool letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

/* after the root: its parts, split at backslashes */
bool has_dot_part(const std::wstring& rest)
{
    size_t from = 0;
    // For "\a\.." the parts are "", "a" and "..". The last part ends at size 5, so from becomes 6
    // and the loop stops; with <= a trailing empty part is still visited and passes harmlessly.
    while (from <= rest.size()) {
        size_t end = rest.find(L'\\', from);
        if (end == std::wstring::npos)
            end = rest.size();
        // A part counts when it holds dots and spaces alone and at least one dot, so "..." is
        // caught, while "a.." and a part of mere spaces are not.
        const std::wstring part = rest.substr(from, end - from);
        /* Windows drops trailing dots and spaces, so ". ." is ".." too */
        if (!part.empty() && part.find_first_not_of(L". ") == std::wstring::npos && part.find(L'.') != std::wstring::npos)
            return true;
        from = end + 1;
    }
    return false;
}

/* length of the root: "C:" 2, "\\server\share" its length; 0 when none */
size_t root_length(const std::wstring& f)
{
    // "C:" and "C:\x" pass, but "C:x" does not: Windows reads that relative to the drive's current
    // folder. It then fails the network test below and yields 0.
    if (f.size() >= 2 && letter(f[0]) && f[1] == L':' && (f.size() == 2 || f[2] == L'\\'))
        return 2;
    // Five characters is the shortest network root, as in "\\a\b".
    if (f.size() < 5 || f[0] != L'\\' || f[1] != L'\\')
        return 0;
    const size_t server_end = f.find(L'\\', 2);
    if (server_end == std::wstring::npos || server_end == 2)
        return 0;
    const std::wstring server = f.substr(2, server_end - 2);
    if (server.find_first_not_of(L'.') == std::wstring::npos)   /* \\.\ is a device, not a server */
        return 0;
    // In "\\srv\share\x" server_end is 5 and share_end is 11, so the root is "\\srv\share".
    // Without a further backslash the share runs to the end of the text; two backslashes in a row
    // mean an empty share name and give 0.
    size_t share_end = f.find(L'\\', server_end + 1);
    if (share_end == std::wstring::npos)
        share_end = f.size();
    if (share_end == server_end + 1)
        return 0;
    return share_end;
}

}

std::wstring folder_trimmed(const std::wstring& folder)
{
    std::wstring f = folder;
    while (!f.empty() && f.back() == L'\\')
        f.pop_back();
    return f;
}

folder_verdict judge_folder_text(const std::wstring& folder)
{
    const std::wstring f = folder_trimmed(folder);
    // A text of nothing but backslashes is empty after trimming and also counts as not given.
    if (f.empty())
        return folder_not_given;
    if (f.find(L'"') != std::wstring::npos)
        return folder_with_quote;
    // A colon is allowed at index 1 alone: "D:\a:b" fails here at index 4, while "1:\x" passes
    // this loop and is refused by root_length, as "1" is no drive letter.
    for (size_t i = 0; i < f.size(); ++i) {
        const wchar_t c = f[i];
        if (c < 0x20 || c == L'<' || c == L'>' || c == L'|' || c == L'?' || c == L'*' || c == L'/' ||
            (c == L':' && i != 1))
            return folder_bad_character;
    }
    const size_t root = root_length(f);
    if (root == 0)
        return folder_not_absolute;
    // The part after the root starts with a backslash or is empty, so a drive root such as "C:"
    // has no part to object to.
    if (has_dot_part(f.substr(root)))
        return folder_with_dots;
    // The longest folder accepted has 245 characters: 245 + 14 = 259, which leaves one place for
    // the closing zero. The refusal text repeats the 259 and has to change along with these
    // constants.
    if (f.size() + ini_name_length > max_path - 1)
        return folder_too_long;
    return folder_ok;
}

folder_verdict judge_folder_option(const folder_option& option)
{
    // This comes before the value is looked at, since with two folders given even a faultless one
    // may not be the one meant.
    if (option.count > 1)
        return folder_given_twice;
    if (option.stray_quote)
        return folder_with_quote;
    return judge_folder_text(option.value);
}

std::wstring folder_root(const std::wstring& folder)
{
    const std::wstring f = folder_trimmed(folder);
    // No other test of judge_folder_text is applied here. "C:\Karvi" gives "C:\" and
    // "\\srv\share\x" gives "\\srv\share\"; the added backslash makes "C:" the drive's root and
    // not its current folder.
    const size_t n = root_length(f);
    return n == 0 ? std::wstring() : f.substr(0, n) + L"\\";
}

std::string folder_refusal_text(folder_verdict verdict, const std::string& shown, const std::string& root)
{
    const std::string named = "„" + shown + "“";
    switch (verdict) {
    case folder_ok: return std::string();
    case folder_not_given: return "Es wurde kein Ordner angegeben.";
    case folder_given_twice:
        return "Beim Start wurden zwei Ordner angegeben (zweimal „/ordner:“). Welcher gemeint ist, bleibt offen.";
    case folder_with_quote: return "Der Ordner " + named + " enthält ein Anführungszeichen. So heißt kein Ordner.";
    case folder_bad_character:
        return "Der Ordner " + named + " enthält ein Zeichen, das in keinem Ordnernamen stehen kann "
               "(< > | ? * / oder einen Doppelpunkt nach dem Laufwerk).";
    case folder_not_absolute:
        return named + " ist kein vollständiger Ordnerpfad. Nötig ist ein Pfad mit Laufwerk (etwa "
               "C:\\Karvi\\Treiber) oder ein Netzwerkpfad (etwa \\\\server\\freigabe\\Karvi).";
    case folder_with_dots:
        return "Der Ordner " + named + " enthält einen Teil „..“ oder „.“. Nötig ist der Pfad des Ordners selbst, "
               "ohne solche Umwege.";
    case folder_too_long:
        return "Der Ordner " + named + " hat einen zu langen Pfad: mit „\\comZendro.INI“ darf er höchstens 259 "
               "Zeichen haben.";
    case folder_missing: return "Den Ordner " + named + " gibt es nicht.";
    case folder_is_file: return named + " ist eine Datei, kein Ordner.";
    // This case and the next are the ones that use root: here its first two characters name the
    // drive, such as "K:".
    case folder_drive_not_seen:
        return "Das Administrator-Konto sieht den Ordner " + named + " nicht: das Laufwerk " +
               root.substr(0, 2) + " ist nur in der Anmeldung des Windows-Benutzers verbunden (etwa ein "
               "Basislaufwerk). Tragen Sie in LOGOTreiber den Ordner als Netzwerkpfad ein (etwa "
               "\\\\server\\freigabe\\Karvi statt " + root.substr(0, 2) + "\\Karvi), dann sehen ihn beide Konten.";
    // folder_root ends a share with a backslash, which is dropped for the sentence.
    case folder_share_not_seen:
        return "Das Administrator-Konto erreicht die Freigabe " + root.substr(0, root.size() - 1) +
               " nicht, in der " + named + " liegt (es hat dort kein Recht, oder der Server antwortet nicht). "
               "Tragen Sie in LOGOTreiber einen Netzwerkpfad ein, den auch das Administrator-Konto erreicht, "
               "oder schreiben Sie comZendro.INI dort ohne Administratorrechte.";
    case folder_not_code_page:
        return "Der Ordner " + named + " enthält Zeichen, die es in der Codepage dieses Windows nicht gibt (hier "
               "„?“). Der Treiber liest Ordnernamen in dieser Codepage und fände comZendro.INI dort nicht. Geben "
               "Sie dem Ordner einen Namen aus Buchstaben dieser Codepage.";
    }
    // Each listed verdict returns inside the switch, so this is reached just for a value outside
    // the enumeration.
    return std::string();
}
