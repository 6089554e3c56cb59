/*
 * The rules of setting_rules.h. A port must be what the driver reports
 * after reading it: "COM4;x" or "COM04" would open another port or none,
 * so they are refused rather than written (port_check.h holds that rule
 * for every tool).
 */
#include "setting_rules.h"

#include "port_check.h"

namespace {

bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}

setting_fault check_settings(std::string& port, const std::string& slave)
{
    if (!port.empty() && judge_port_to_write(port) != port_may_be_written)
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
