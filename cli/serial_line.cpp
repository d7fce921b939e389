#include "cli/serial_line.h"

#include "link/qt_serial_backend.h"
#include "link/serial_port.h"

#include <QCoreApplication>

namespace taxi::cli {

namespace {

// Every port number stands for the one device named: the name the port rules give is passed
// over, and the system's list holds just that device, so port 1 always has a name to open.
SerialBackend onlyDevice(SerialBackend line, const std::string& device)
{
    SerialBackend named = line;
    named.open = [open = line.open, device](const std::string&) { return open && open(device); };
    named.listDevices = [device] { return std::vector<std::string>{device}; };
    return named;
}

}  // namespace

// Qt SerialPort's waits work only on a thread Qt knows, so the line needs a core application;
// no event loop runs and no window is made.
struct SerialLine::Platform {
    int argc = 1;
    char name[16] = "taxiprog-cli";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
};

SerialLine::SerialLine(const std::optional<std::string>& device) : platform_(std::make_unique<Platform>())
{
    SerialBackend line = qtSerialBackend();
    setSerialBackend(device ? onlyDevice(std::move(line), *device) : std::move(line));
}

SerialLine::~SerialLine() { setSerialBackend({}); }

}  // namespace taxi::cli
