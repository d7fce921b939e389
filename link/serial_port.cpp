// The port operations over the installed backend. With no backend installed every
// operation fails or does nothing, so the protocol code never has to ask.
#include "link/serial_port.h"

#include <utility>

namespace taxi {

std::optional<std::string> portHandle;

namespace {

SerialBackend& installedBackend() {
    static SerialBackend backend;
    return backend;
}

}  // namespace

void setSerialBackend(SerialBackend backend) {
    closePort();  // the open device belongs to the backend being replaced
    installedBackend() = std::move(backend);
}

const SerialBackend& serialBackend() { return installedBackend(); }

bool openPort(int n) {
    closePort();
    if (n < 1 || n > MAX_PORT_NUMBER) return false;
    const std::optional<std::string> device = portDeviceName(n);
    const SerialBackend& backend = serialBackend();
    if (!device || !backend.open || !backend.open(*device)) return false;
    portHandle = *device;
    return true;
}

void closePort() {
    if (!portHandle) return;
    if (const SerialBackend& backend = serialBackend(); backend.close) backend.close();
    portHandle.reset();
}

void clearPort() {
    if (const SerialBackend& backend = serialBackend(); portHandle && backend.clear) backend.clear();
}

void writePort(const std::uint8_t* bytes, std::size_t n) {
    if (const SerialBackend& backend = serialBackend(); portHandle && backend.write) backend.write(bytes, n);
}

std::size_t readPort(std::uint8_t* buffer, std::size_t max) {
    const SerialBackend& backend = serialBackend();
    if (!portHandle || !backend.read || max == 0) return 0;
    const std::size_t got = backend.read(buffer, max);
    return got > max ? max : got;  // a backend can never make the caller overrun its buffer
}

}  // namespace taxi
