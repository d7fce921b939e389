/*
 * Reads a settings file once and maps port numbers to the devices it names.
 */
#include "files/ports_section.h"

#include <utility>

#include "files/ini_profile.h"

namespace taxi {

std::map<int, std::string> readPortsSection(const std::string& path, int lastPort)
{
    std::map<int, std::string> names;
    IniProfile profile;
    if (readIniProfile(path, profile) != IniReadStatus::READ) return names;
    for (int n = 1; n <= lastPort; ++n) {
        std::string device = profileString(profile, "PORTS", "COM" + std::to_string(n), "");
        // A missing key comes back as the empty default, so it gets no entry either.
        if (!device.empty()) names[n] = std::move(device);
    }
    return names;
}

}  // namespace taxi
