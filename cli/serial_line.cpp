#include "cli/serial_line.h"

#include "link/default_serial_backend.h"
#include "link/serial_port.h"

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

SerialLine::SerialLine(const std::optional<std::string>& device)
{
    SerialBackend line = defaultSerialBackend();
    setSerialBackend(device ? onlyDevice(std::move(line), *device) : std::move(line));
}

SerialLine::~SerialLine() { setSerialBackend({}); }

}  // namespace taxi::cli
