/*
 * Merging the two lists of COM ports. Windows compares device names
 * without regard to case, so "com5" and "COM5" are one port.
 */
#include "port_list.h"

#include <algorithm>
#include <cstdlib>

#include "port_name.h"
#include "port_check.h"

namespace {

/* a COM port in any case, of a number the driver can name (COM999 at most) */
bool is_com_name(const std::string& name)
{
    return name.size() < port_name_size && looks_like_com_port(upper_case(name));
}

long number(const std::string& name) { return std::atol(name.c_str() + 3); }

}

std::vector<std::string> com_names_in_device_list(const char* list, size_t size)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < size && list[start] != '\0') {
        size_t end = start;
        while (end < size && list[end] != '\0')
            ++end;
        const std::string name(list + start, end - start);
        if (is_com_name(name))
            names.push_back(upper_case(name));
        start = end + 1;
    }
    return names;
}

std::vector<listed_port> merge_port_lists(const std::vector<std::string>& serialcomm,
                                          const std::vector<std::string>& device_names)
{
    std::vector<listed_port> ports;
    auto add = [&](const std::string& name, bool in_serialcomm) {
        const std::string u = upper_case(name);
        for (auto& p : ports)
            if (p.name == u) {
                p.in_serialcomm = p.in_serialcomm || in_serialcomm;
                return;
            }
        ports.push_back({u, in_serialcomm});
    };
    for (const auto& n : serialcomm)
        add(n, true);
    for (const auto& n : device_names)
        if (is_com_name(n))
            add(n, false);
    std::stable_sort(ports.begin(), ports.end(), [](const listed_port& a, const listed_port& b) {
        const bool ca = is_com_name(a.name), cb = is_com_name(b.name);
        if (ca != cb)
            return ca;
        return ca && number(a.name) != number(b.name) ? number(a.name) < number(b.name) : a.name < b.name;
    });
    return ports;
}
