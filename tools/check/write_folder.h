/*
 * Where the Übernehmen page writes comZendro.INI. Without administrator
 * rights: the file this user's driver reads (LOGOTreiber). Restarted with
 * them: the folder the first program handed over (/ordner:), as the
 * signed-in user's driver reads it, since the elevated program sees the
 * administrator's settings. Started elevated by hand: nowhere, until the
 * teacher gives the folder. The file written is always comZendro.INI in
 * the folder; a folder that is not taken (handed_folder.h) is refused
 * with its reason.
 */
#ifndef WRITE_FOLDER_H
#define WRITE_FOLDER_H

#include <string>

#include "driver_setup.h"
#include "handed_folder.h"

enum write_place_kind {
    place_own_settings,   /* this user's driver settings */
    place_handed,         /* the folder handed over, taken */
    place_to_choose,      /* elevated, no folder taken: the teacher gives it */
};

struct write_place {
    write_place_kind kind = place_own_settings;
    std::string ini_file;   /* the file to write, in the system's code page; empty: none */
    std::wstring folder;    /* its folder, every letter kept */
    std::string refusal;    /* why the folder handed over was not taken */
};

/* what the command line (GetCommandLineW) hands over; once, at the start */
void take_handed_folder(const wchar_t* command_line);

/* where a write goes now */
write_place current_write_place(const driver_setup& setup);

/* a folder the teacher gave: the verdict, and the file when it is taken */
folder_verdict check_folder(const std::wstring& folder, std::string* ini_file);
std::string folder_refusal(folder_verdict verdict, const std::wstring& folder);

/* the folder to hand to the restarted program: the handed one when it was
   taken, else that of the file this user's driver reads; empty when none */
std::wstring folder_to_hand_over(const driver_setup& setup);

/* a file name in the system's code page as the window shows it */
std::wstring system_text_wide(const std::string& text);

#endif
