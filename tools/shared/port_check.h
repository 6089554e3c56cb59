/*
 * The port setting of comZendro.INI as the tools judge it: which port the
 * driver opens for a setting (by its own rule, port_name.h), whether a
 * name is a COM port at all, and whether a port typed by a teacher or
 * given to the setup may be written as it is. Pure code, so that the
 * check program's „Übernehmen“, the setup's /PORT= and the port list
 * cannot drift apart.
 */
#ifndef PORT_CHECK_H
#define PORT_CHECK_H

#include <string>

/* the text with its ASCII letters in upper case (ascii_case.h) */
std::string upper_case(std::string text);

/* the port the driver opens for a Name setting, named as the driver
   names it: "com4:" opens COM4, "COM012" COM12 */
std::string driver_port(const std::string& setting);

/* "COM" and a number from 1, written in upper case without leading zero */
bool looks_like_com_port(const std::string& port);

enum port_to_write {
    port_may_be_written,   /* a COM port the driver opens by this very name */
    port_not_com,          /* no COM port: "LPT1", "COM", "COM0", "5" */
    port_renamed,          /* the driver opens another one: "COM1234" opens COM1 */
};

/* A port to be written into comZendro.INI: port is put in upper case
   first, as the driver reads it ("com4" is written COM4). */
port_to_write judge_port_to_write(std::string& port);

#endif
