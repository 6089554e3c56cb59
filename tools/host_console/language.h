/*
 * The console speaks German to the people who use it and English to the
 * developers who ask for it (--english). Every text it makes itself comes
 * in both; the drivers' own messages stay as the drivers word them.
 */
#ifndef LANGUAGE_H
#define LANGUAGE_H

enum class language { de, en };

/* the text for lang: German strings are code page 1252 */
inline const char* say(language lang, const char* de, const char* en)
{
    return lang == language::de ? de : en;
}

#endif
