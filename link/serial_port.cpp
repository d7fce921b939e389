// The port operations over the installed backend. With no backend installed every
// operation fails or does nothing, so the protocol code never has to ask. The line trace sits
// here, at the seam, so it sees the same operations over every backend.
#include "link/serial_port.h"

#include <utility>

#include "link/line_trace.h"
#include "link/open_failures.h"
#include "link/port_names.h"

namespace taxi {

std::optional<std::string> portHandle;

namespace {

struct Seam {
    SerialBackend installed;
    std::optional<LineTrace> trace;
    SerialBackend used;  // the installed backend, traced while a trace is set
};

Seam& seam()
{
    static Seam seam;
    return seam;
}

void rebuildUsedBackend()
{
    Seam& s = seam();
    s.used = s.trace ? tracedBackend(s.installed, *s.trace) : s.installed;
}

const SerialBackend& usedBackend() { return seam().used; }

}  // namespace

void setSerialBackend(SerialBackend backend)
{
    closePort();  // the open device belongs to the backend being replaced
    seam().installed = std::move(backend);
    rebuildUsedBackend();
}

const SerialBackend& serialBackend() { return seam().installed; }

// The traced backend works on the same line objects, so a port open now stays open.
void setLineTrace(const LineTrace& trace)
{
    if (trace.file.empty()) {
        seam().trace.reset();
    } else {
        seam().trace = trace;
    }
    rebuildUsedBackend();
}

bool openPort(int n)
{
    std::string ignored;
    return openPort(n, ignored);
}

bool openPort(int n, std::string& failure)
{
    closePort();
    failure.clear();
    if (n < 1 || n > MAX_PORT_NUMBER) return false;
    const std::optional<std::string> device = portDeviceName(n);
    if (!device) {
        failure = NO_DEVICE_FOR_PORT;
        return false;
    }
    const SerialBackend& backend = usedBackend();
    if (!backend.open) return false;
    if (!backend.open(*device)) {
        if (backend.openFailure) failure = backend.openFailure();
        return false;
    }
    portHandle = *device;
    return true;
}

void closePort()
{
    if (!portHandle) return;
    if (const SerialBackend& backend = usedBackend(); backend.close) backend.close();
    portHandle.reset();
}

void clearPort()
{
    if (const SerialBackend& backend = usedBackend(); portHandle && backend.clear) backend.clear();
}

namespace {

// What a call on no open port comes to: the protocol sees a frame not sent and nothing read.
LineResult noPort() { return LineResult::failure(NO_PORT_OPEN, false); }

}  // namespace

LineResult writePort(const std::uint8_t* bytes, std::size_t n)
{
    const SerialBackend& backend = usedBackend();
    if (!portHandle || !backend.write) return noPort();
    LineResult result = backend.write(bytes, n);
    if (result.count > n) result.count = n;
    return result;
}

LineResult readPort(std::uint8_t* buffer, std::size_t max)
{
    const SerialBackend& backend = usedBackend();
    if (!portHandle || !backend.read) return noPort();
    if (max == 0) return {};
    LineResult result = backend.read(buffer, max);
    if (result.count > max) result.count = max;  // a backend can never make the caller overrun its buffer
    return result;
}

}  // namespace taxi
