/*
 * The rules of setting_rules.h. A port must be what the driver reports
 * after reading it (port_name.h): "COM4;x" or "COM04" would open another
 * port or none, so they are refused rather than written.
 */
#include "setting_rules.h"

#include "port_name.h"

namespace {

bool is_com_port(const std::string& port)
{
    if (port.size() < 4 || port.compare(0, 3, "COM") != 0 || port[3] < '1' || port[3] > '9')
        return false;
    for (size_t i = 4; i < port.size(); ++i)
        if (port[i] < '0' || port[i] > '9')
            return false;
    char name[port_name_size], device[port_device_size];
    choose_port(port.c_str(), name, device);
    return port == name;
}

bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}

setting_fault check_settings(std::string& port, const std::string& slave)
{
    for (auto& c : port)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    if (!port.empty() && !is_com_port(port))
        return port_unusable;
    if (!slave.empty() && slave != "1" && slave != "2")
        return slave_unusable;
    return settings_fine;
}

bool is_full_folder_path(const std::string& folder)
{
    if (folder.size() >= 3 && is_letter(folder[0]) && folder[1] == ':' && folder[2] == '\\')
        return true;
    // \\server\share: both parts there
    if (folder.size() < 5 || folder.compare(0, 2, "\\\\") != 0)
        return false;
    const size_t share = folder.find('\\', 2);
    return share != std::string::npos && share > 2 && share + 1 < folder.size() && folder[share + 1] != '\\';
}
