// Which device stands for port number n: the operator's name for it, else the backend's list,
// USB adapters first, because a meter is nearly always cabled through one.
#include "link/port_names.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "link/serial_port.h"

namespace taxi {

namespace {

std::optional<std::string> namedDevice(const SerialLine& line, int n)
{
    if (!line.portNames) return std::nullopt;
    const PortNames names = line.portNames();
    const auto named = names.find(n);
    if (named == names.end() || named->second.empty()) return std::nullopt;
    return named->second;
}

std::string_view baseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Names compared with their digit runs as numbers, so ttyS2 comes before ttyS10.
bool naturalLess(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (digitA && digitB) {
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
            std::string_view runA = a.substr(i, endA - i);
            std::string_view runB = b.substr(j, endB - j);
            while (runA.size() > 1 && runA.front() == '0') runA.remove_prefix(1);
            while (runB.size() > 1 && runB.front() == '0') runB.remove_prefix(1);
            // With leading zeros gone, the longer run is the larger number, so nothing is
            // converted and no run can overflow: for ttyS2 and ttyS10 the lengths are 1 and 2, and
            // ttyS2 comes first.
            if (runA.size() != runB.size()) return runA.size() < runB.size();
            if (runA != runB) return runA < runB;
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One name has run out and all before it matched in value, so the one with less left comes
    // first: ttyS before ttyS1.
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    // Names that differ only in leading zeros get a fixed order here instead of counting as equal:
    // ttyS01 before ttyS1.
    return a < b;
}

std::optional<std::string> listedDevice(const SerialLine& line, int n)
{
    const SerialBackend& backend = line.backend;
    if (!backend.listPorts) return std::nullopt;
    std::vector<ListedPort> ports = backend.listPorts();
    std::sort(ports.begin(), ports.end(), [](const ListedPort& a, const ListedPort& b) {
        if (a.usb != b.usb) return a.usb;
        return naturalLess(baseName(a.device), baseName(b.device));
    });
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    if (static_cast<std::size_t>(n) > ports.size()) return std::nullopt;
    return ports[static_cast<std::size_t>(n) - 1].device;
}

}  // namespace

std::optional<std::string> portDeviceName(const SerialLine& line, int n)
{
    if (n < 1 || n > MAX_PORT_NUMBER) return std::nullopt;
    if (std::optional<std::string> named = namedDevice(line, n)) return named;
    return listedDevice(line, n);
}

}  // namespace taxi
