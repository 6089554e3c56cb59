/*
 * The port-name rule; see port_name.h.
 */
#include "port_name.h"

#include "ascii_case.h"

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

/* The value of "COM" and a run of one to three digits at the start of
   setting, or 0 when the setting does not start so or the run is longer. */
unsigned com_number(const char* s)
{
    if (ascii_upper(s[0]) != 'C' || ascii_upper(s[1]) != 'O' || ascii_upper(s[2]) != 'M')
        return 0;
    unsigned value = 0;
    unsigned digits = 0;
    for (const char* p = s + 3; is_digit(*p); ++p) {
        if (++digits > 3)
            return 0;
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    return value;
}

}

void choose_port(const char* setting, char* name, char* device)
{
    const unsigned number = com_number(setting);
    if (number >= 10) {
        /* COM and the value without leading zeros: "COM012" is COM12 */
        char digits[4];
        unsigned count = 0;
        for (unsigned v = number; v != 0; v /= 10)
            digits[count++] = static_cast<char>('0' + v % 10);
        unsigned i = 0;
        name[i++] = 'C';
        name[i++] = 'O';
        name[i++] = 'M';
        while (count != 0)
            name[i++] = digits[--count];
        name[i] = '\0';
        const char prefix[] = "\\\\.\\";
        unsigned j = 0;
        for (; prefix[j] != '\0'; ++j)
            device[j] = prefix[j];
        for (i = 0; name[i] != '\0'; ++i)
            device[j++] = name[i];
        device[j] = '\0';
        return;
    }
    /* the old rule, and the name goes to CreateFileA as it is */
    unsigned i = 0;
    for (; i < 4 && setting[i] != '\0'; ++i)
        name[i] = ascii_upper(setting[i]);
    name[i] = '\0';
    for (i = 0; name[i] != '\0'; ++i)
        device[i] = name[i];
    device[i] = '\0';
}
