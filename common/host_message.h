/*
 * The only window either driver shows: a modal message box with no owner,
 * the OK button only and no icon, under the host's caption.
 */
#ifndef HOST_MESSAGE_H
#define HOST_MESSAGE_H

/* text is code page 1252; returns when the user has closed the box */
void show_host_message(const char* text);

#endif
