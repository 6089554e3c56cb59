/*
 * Which driver the console has loaded, from its file name: the serial
 * driver reads lists and answers with the box's input word, the USB driver
 * hands every argument and result on between the host and the vendor
 * library as the 32-bit value it is. The warnings and the wording of
 * results follow the kind.
 */
#ifndef DRIVER_KIND_H
#define DRIVER_KIND_H

enum class driver_kind {
    serial,   /* comZendro.dll: warnings, and the extra exchange of schalter */
    usb,      /* usbZendro40.dll: the vendor library's results as they are */
    other,
};

#endif
