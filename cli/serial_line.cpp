#include "cli/serial_line.h"

#include "link/default_serial_backend.h"
#include "link/serial_port.h"

#ifndef _WIN32
#include <QCoreApplication>
#endif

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

// Outside Windows the line is Qt SerialPort, whose waits work only on a thread Qt knows: it
// needs a core application. No event loop runs and no window is made.
struct SerialLine::Platform {
#ifndef _WIN32
    int argc = 1;
    char name[16] = "taxiprog-cli";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
#endif
};

SerialLine::SerialLine(const std::optional<std::string>& device) : platform_(std::make_unique<Platform>())
{
    SerialBackend line = defaultSerialBackend();
    setSerialBackend(device ? onlyDevice(std::move(line), *device) : std::move(line));
}

SerialLine::~SerialLine() { setSerialBackend({}); }

}  // namespace taxi::cli
