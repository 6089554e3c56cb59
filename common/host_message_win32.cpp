/*
 * Shows the text through MessageBoxA, which blocks the calling thread meanwhile.
 */
#include "host_message.h"

#include <windows.h>

void show_host_message(const char* text)
{
    MessageBoxA(nullptr, text, "Karvi 2.0", MB_OK);
}
