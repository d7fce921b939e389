// The port operations over a line's backend. With no backend every operation fails or does
// nothing, so the protocol code never has to ask. A trace the entry asked for is already in the
// line's backend, so it sees the same operations over every backend.
#include "link/serial_port.h"

#include "link/open_failures.h"
#include "link/port_names.h"

namespace taxi {

bool openPort(SerialLine& line, int n)
{
    std::string ignored;
    return openPort(line, n, ignored);
}

bool openPort(SerialLine& line, int n, std::string& failure)
{
    closePort(line);
    failure.clear();
    if (n < 1 || n > MAX_PORT_NUMBER) return false;
    const std::optional<std::string> device = portDeviceName(line, n);
    if (!device) {
        failure = NO_DEVICE_FOR_PORT;
        return false;
    }
    const SerialBackend& backend = line.backend;
    if (!backend.open) return false;
    if (!backend.open(*device)) {
        if (backend.openFailure) failure = backend.openFailure();
        return false;
    }
    line.portHandle = *device;
    return true;
}

void closePort(SerialLine& line)
{
    if (!line.portHandle) return;
    if (line.backend.close) line.backend.close();
    line.portHandle.reset();
}

void clearPort(SerialLine& line)
{
    if (line.portHandle && line.backend.clear) line.backend.clear();
}

namespace {

// What a call on no open port comes to: the protocol sees a frame not sent and nothing read.
LineResult noPort() { return LineResult::failure(NO_PORT_OPEN, false); }

}  // namespace

LineResult writePort(SerialLine& line, const std::uint8_t* bytes, std::size_t n)
{
    if (!line.portHandle || !line.backend.write) return noPort();
    LineResult result = line.backend.write(bytes, n);
    if (result.count > n) result.count = n;
    return result;
}

LineResult readPort(SerialLine& line, std::uint8_t* buffer, std::size_t max)
{
    if (!line.portHandle || !line.backend.read) return noPort();
    if (max == 0) return {};
    LineResult result = line.backend.read(buffer, max);
    if (result.count > max) result.count = max;  // a backend can never make the caller overrun its buffer
    return result;
}

}  // namespace taxi
