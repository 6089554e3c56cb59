/*
 * Catches the drivers' message boxes. With Wine's null graphics driver a
 * modal box really waits; a CBT hook on the test thread sees each box as it
 * is activated, records what it says and how it is made, and presses OK.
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

struct message_catcher {
    message_catcher();       /* installs the hook on this thread */
    ~message_catcher();
    std::vector<caught_message> messages;
};

#endif
