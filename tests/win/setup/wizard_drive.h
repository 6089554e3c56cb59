/*
 * Driving the setup's wizard by its messages, as a teacher's clicks do:
 * its window is found among the setup process's windows, "Weiter" is the
 * button with the number 1, and each page is a child dialog that is
 * replaced when the page changes. Shared by the wizard test and the
 * program that takes the docs' pictures of its pages.
 */
#ifndef WIZARD_DRIVE_H
#define WIZARD_DRIVE_H

#include <string>

#include <windows.h>

struct wizard {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;

    /* starts the setup and waits for its window; false if none came */
    bool start(const std::string& setup, const std::string& arguments);
    /* the page now shown (the inner dialog) */
    HWND page() const;
    /* presses "Weiter"/"Installieren"/"Fertig stellen" once it is enabled,
       and waits for the next page (or the end of the program) */
    bool next();
    /* waits until "Weiter" can be pressed (the installation is done) */
    bool wait_for_next();
    /* the first window below root whose text contains part, or null */
    static HWND find_text(HWND root, const std::string& part);
    static std::string text_of(HWND window);
    /* waits (up to 30 s) until a window of the wizard shows part, on a
       page that is shown: a page fills in its texts after it is there;
       null if none came */
    HWND wait_for_text(const std::string& part) const;
    /* waits (up to 20 s) for a message box of the setup whose text holds
       part; null if none came */
    HWND wait_for_message_box(const std::string& part) const;
    /* presses a button of a message box (IDOK, IDCANCEL, IDRETRY) */
    static void press(HWND box, int button);
    /* all the texts of the page, one a line */
    std::string page_texts() const;
    bool ended(DWORD milliseconds);
    void end();
};

#endif
