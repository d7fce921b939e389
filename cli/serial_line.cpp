// The line of taxiprog-cli: the platform's backend, narrowed to one device by --device, then traced.
#include "cli/serial_line.h"

#include <utility>

#include "link/default_serial_backend.h"
#include "link/trace_start.h"

namespace taxi::cli {

namespace {

// Every port number stands for the one device named: the name the port rules give is passed
// over, and the system's list holds just that device, so port 1 always has a name to open.
SerialBackend onlyDevice(SerialBackend line, const std::string& device)
{
    SerialBackend named = line;
    named.open = [open = line.open, device](const std::string&) { return open && open(device); };
    named.listPorts = [device] { return std::vector<ListedPort>{{device, false}}; };
    return named;
}

}  // namespace

SerialLine toolSerialLine(const std::optional<std::string>& device, std::function<PortNames()> portNames,
                          const std::optional<std::filesystem::path>& trace)
{
    SerialBackend backend = defaultSerialBackend();
    if (device) backend = onlyDevice(std::move(backend), *device);
    return SerialLine{withLineTrace(std::move(backend), trace), std::move(portNames), std::nullopt};
}

}  // namespace taxi::cli
