/*
 * The tools' judgement of a port setting; see port_check.h.
 */
#include "port_check.h"

#include "ascii_case.h"
#include "port_name.h"

std::string upper_case(std::string text)
{
    for (char& c : text)
        c = ascii_upper(c);
    return text;
}

std::string driver_port(const std::string& setting)
{
    char name[port_name_size], device[port_device_size];
    choose_port(setting.c_str(), name, device);
    return name;
}

bool looks_like_com_port(const std::string& port)
{
    // The length check comes first, so port[3] exists. "COM5" passes because nothing is left to
    // search from position 4.
    return port.size() >= 4 && port.compare(0, 3, "COM") == 0 && port[3] >= '1' && port[3] <= '9' &&
           port.find_first_not_of("0123456789", 4) == std::string::npos;
}

port_to_write judge_port_to_write(std::string& port)
{
    // The caller's string is changed even when the port is then refused. "COM012" ends as
    // port_not_com for its leading zero, before the driver's rule is asked.
    port = upper_case(port);
    if (!looks_like_com_port(port))
        return port_not_com;
    return driver_port(port) == port ? port_may_be_written : port_renamed;
}
