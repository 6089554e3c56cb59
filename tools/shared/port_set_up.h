/*
 * A COM port that opened but refused its set-up (9600 baud, 8N1, the
 * time-outs): what Windows' error of that step means, and the words for
 * it. On Windows it is a device that is no serial port. Under Wine a
 * further case has the same look: a COM name whose device has vanished
 * (a USB-serial adapter pulled, or a Ports entry or dosdevices link that
 * leads to nothing) still opens, and then GetCommState fails with error 1
 * (ERROR_INVALID_FUNCTION). On Windows error 1 stays a device that is no
 * serial port, so the rule is Wine's only; the caller says which one runs
 * (wine_detect.h). Pure code.
 */
#ifndef PORT_SET_UP_H
#define PORT_SET_UP_H

#include <string>

enum set_up_failure {
    set_up_not_serial,      /* a device, but no serial port the box can hang at */
    set_up_device_missing,  /* under Wine: the name leads to no device any more */
};

set_up_failure judge_set_up_failure(unsigned long error, bool under_wine);

/* one sentence or two for a teacher, without the port's name */
std::string set_up_failure_text(set_up_failure failure);

#endif
