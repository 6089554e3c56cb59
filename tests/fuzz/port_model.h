/*
 * Which port a port setting names, worked out another way than the driver
 * does it: with strings and a parsed number, from the rule as users write
 * their INI files. "COM" in any case, then a maximal run of digits; a run of
 * one to three digits worth 10 or more names that port by its device path,
 * everything else keeps the first four characters, upper case.
 */
#ifndef PORT_MODEL_H
#define PORT_MODEL_H

#include <string>

struct model_port {
    std::string name;
    std::string device;
};

inline model_port model_port_setting(const std::string& setting)
{
    std::string upper;
    for (const char c : setting)
        upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (upper.compare(0, 3, "COM") == 0) {
        const size_t digits_end = upper.find_first_not_of("0123456789", 3);
        const std::string digits =
            upper.substr(3, digits_end == std::string::npos ? std::string::npos : digits_end - 3);
        if (!digits.empty() && digits.size() <= 3 && std::stoi(digits) >= 10) {
            const std::string name = "COM" + std::to_string(std::stoi(digits));
            return {name, "\\\\.\\" + name};
        }
    }
    const std::string cut = upper.substr(0, 4);
    return {cut, cut};
}

#endif
