/*
 * Catches the drivers' message boxes. With Wine's null graphics driver a
 * modal box really waits; a CBT hook on the test thread sees each box as it
 * is activated, records what it says and how it is made, and presses OK
 * (or the button a test chose, for a question).
 */
#ifndef MESSAGE_CATCHER_H
#define MESSAGE_CATCHER_H

#include <string>
#include <vector>

struct caught_message {
    std::string caption;     /* code page 1252, as the driver passed it */
    std::string text;
    bool has_owner = false;
    bool ok_only = false;    /* an OK button and no other */
    bool has_icon = false;
};

/* One may be made while another is there (a test's around the Live
   page's own): the newest catches, until it goes. */
struct message_catcher {
    message_catcher();       /* installs the hook on this thread */
    ~message_catcher();
    message_catcher(const message_catcher&) = delete;
    message_catcher& operator=(const message_catcher&) = delete;
    std::vector<caught_message> messages;
    int answer = 1;          /* the button pressed: IDOK (1), or IDYES/IDNO for a question */

private:
    void* hook;
    message_catcher* previous;
};

#endif
