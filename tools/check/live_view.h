/*
 * The Live page's link to a driver: comZendro.dll or usbZendro40.dll
 * loaded from the driver directory as the host loads it, called through
 * the host's register convention (host/), one command at a time. Each
 * step is one command, so the window stays responsive between exchanges
 * and a button press goes out between two of them.
 */
#ifndef LIVE_VIEW_H
#define LIVE_VIEW_H

#include <string>

struct live_reading {
    bool inputs[16] = {};
    int analog[2] = {-1, -1};   /* 0-255; -1 before the first reading */
    bool answered = true;       /* the box answered the last analog reading */
};

/* load and prepare the driver; message: what the driver told the user
   (its message box, caught); load_failure: why this program could not
   load it, in its own words */
bool live_connect(const std::string& dll_path, int input_count, std::string& message, std::string& load_failure);
/* switch everything off and unload; nothing when not connected */
void live_disconnect();
bool live_connected();

void live_all_off();
void live_motor(int motor, int direction);

/* the next command of the round: the inputs one by one, then both analog
   values. True when the round is complete and reading holds it. */
bool live_step(live_reading& reading);

#endif
