/*
 * The folder the Übernehmen page is to write comZendro.INI into when it
 * is not the one this program's own settings name: handed over by the
 * restart with administrator rights (/ordner:), or typed by the teacher
 * into an elevated program started by hand. The program runs with an
 * administrator's rights then, and the folder comes from another account's
 * registry or a command line, so only a plain, whole folder path is taken:
 * a drive letter or a \\server\share at its start, no quote, no ".." part,
 * no character that a folder's name cannot hold. What Windows must be
 * asked (is it there, a folder, seen by this account, in the driver's code
 * page) is asked in write_folder.cpp; this judges the text and words every
 * refusal. Pure code.
 */
#ifndef HANDED_FOLDER_H
#define HANDED_FOLDER_H

#include <string>

#include "start_options.h"

enum folder_verdict {
    folder_ok,
    folder_not_given,        /* empty */
    folder_given_twice,      /* two /ordner: arguments */
    folder_with_quote,
    folder_bad_character,    /* < > | ? * / a control character, or a colon past the drive */
    folder_not_absolute,     /* no drive letter with its backslash, no \\server\share */
    folder_with_dots,        /* a part that is only dots ("..", ".") */
    folder_too_long,         /* with \comZendro.INI longer than Windows' 259 characters */
    /* what Windows says of it */
    folder_missing,
    folder_is_file,
    folder_drive_not_seen,   /* its drive letter is not there for this account */
    folder_share_not_seen,   /* its \\server\share does not answer this account */
    folder_not_code_page,    /* letters the driver's code page lacks */
};

/* the folder without trailing backslashes: "C:\" is "C:" (the file goes
   into "C:" + "\comZendro.INI") */
std::wstring folder_trimmed(const std::wstring& folder);

/* the text of a folder (trimmed) */
folder_verdict judge_folder_text(const std::wstring& folder);
/* a /ordner: option: given once, without a stray quote, and its text */
folder_verdict judge_folder_option(const folder_option& option);

/* the start that must be there for the folder to be seen: "C:\" or
   "\\server\share\"; empty when the text is no absolute folder */
std::wstring folder_root(const std::wstring& folder);

/* why nothing is written, one or two sentences; shown is the folder as
   the program can show it (code page 1252, "?" for what it lacks), root
   its folder_root */
std::string folder_refusal_text(folder_verdict verdict, const std::string& shown, const std::string& root);

#endif
