#include "link/linux_serial_ports.h"

#include <fstream>
#include <optional>
#include <system_error>

namespace taxi {

namespace fs = std::filesystem;

namespace {

// The first line of a small sysfs file, or nothing when there is none.
std::optional<std::string> firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

// The device's name under the devices folder, as the kernel gives it ("DEVNAME=ttyUSB0", or a
// name in a subfolder); the entry's own name where it gives none.
std::string deviceName(const fs::path& entry)
{
    std::ifstream in(entry / "uevent");
    constexpr std::string_view KEY = "DEVNAME=";
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(KEY) && line.size() > KEY.size() && line.find("..") == std::string::npos)
            return line.substr(KEY.size());
    return entry.filename().string();
}

bool standsForADevice(const fs::path& entry)
{
    std::error_code ignored;
    if (!fs::exists(entry / "device", ignored)) return false;
    // A serial core port tells the type of its UART; 0 is none.
    const std::optional<std::string> type = firstLine(entry / "type");
    return !type || *type != "0";
}

}  // namespace

std::vector<ListedPort> linuxSerialPorts(const fs::path& ttyClass, const fs::path& devices)
{
    std::vector<ListedPort> ports;
    std::error_code error;
    for (fs::directory_iterator entries(ttyClass, fs::directory_options::skip_permission_denied, error), end;
         !error && entries != end; entries.increment(error)) {
        const fs::path entry = entries->path();
        if (!standsForADevice(entry)) continue;
        const std::string device = (devices / deviceName(entry)).string();
        ports.push_back({device, isUsbAdapter(device)});
    }
    return ports;
}

bool isUsbAdapter(std::string_view device)
{
    const std::size_t slash = device.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? device : device.substr(slash + 1);
    return name.starts_with("ttyUSB") || name.starts_with("ttyACM");
}

}  // namespace taxi
