// What the platform lines share: a SerialBackend over one line object (its open, the reason
// its last open failed, clear, write, read and close, the object shared by every copy of the
// backend), and the steady clock by which a reply collection bounds its reading on a real line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "link/serial_port.h"

namespace taxi {

inline long long steadyClockMs()
{
    using namespace std::chrono;
    return static_cast<long long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The line's pause and device list are the caller's to add.
template <class Line>
SerialBackend backendOverLine(std::shared_ptr<Line> line)
{
    SerialBackend backend;
    backend.open = [line](const std::string& device) { return line->open(device); };
    backend.openFailure = [line] { return line->openFailure(); };
    backend.clear = [line] { line->clear(); };
    backend.write = [line](const std::uint8_t* bytes, std::size_t n) { return line->write(bytes, n); };
    backend.read = [line](std::uint8_t* buffer, std::size_t max) { return line->read(buffer, max); };
    backend.close = [line] { line->close(); };
    backend.clockMs = steadyClockMs;
    return backend;
}

}  // namespace taxi
