// A serial line and the port open on it, and the five operations on it. All device access goes
// through the line's SerialBackend, so the protocol runs unchanged over Qt SerialPort, the Win32
// calls, a pseudo-terminal, or an in-memory line in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/port_names.h"

namespace taxi {

// What one write or read on the line came to. A failed call is told apart from one that moved
// nothing: a read that finds no bytes is not a failure, and neither is a write the system took.
struct LineResult {
    std::size_t count = 0;    // the bytes written or read
    bool failed = false;      // the system refused the call; for a write also: not every byte went out
    bool deviceGone = false;  // the system says the device is no longer there (a pulled adapter)
    std::string reason;       // when it failed, the system's own words, in UTF-8, on one line

    static LineResult moved(std::size_t n) { return {n, false, false, {}}; }
    static LineResult failure(std::string why, bool gone, std::size_t n = 0) { return {n, true, gone, std::move(why)}; }
};

// A serial port the system lists.
struct ListedPort {
    std::string device;  // the name to open
    bool usb = false;    // a USB adapter: those take the first port numbers
    bool operator==(const ListedPort&) const = default;
};

// The backend seam: one open device at a time.
struct SerialBackend {
    // Opens the device exclusively at 19200 8N1, no flow control, DTR on, RTS off; false when it cannot.
    std::function<bool(const std::string& device)> open;
    // Why the last open failed, in the operator's words (see open_failures.h); asked right after an
    // open returned false. A backend without it gives no reason.
    std::function<std::string()> openFailure;
    // Clears error flags, drops both queues, flushes output.
    std::function<void()> clear;
    // One synchronous write of all bytes; failed when the system refused it or took only part.
    std::function<LineResult(const std::uint8_t* bytes, std::size_t n)> write;
    // Returns at once with bytes already waiting, else waits at most about 1 ms, with the count;
    // failed when the system refused the read.
    std::function<LineResult(std::uint8_t* buffer, std::size_t max)> read;
    std::function<void()> close;
    // The millisecond pause of the reply collection (a real sleep on a real line).
    std::function<void(int ms)> pause;
    // A steady clock in milliseconds (the line's own clock in tests), by which a reply collection
    // bounds its reading. A backend without one leaves the collection to count its own pauses.
    std::function<long long()> clockMs;
    // The serial ports the system lists, in its own order (used for port names, see port_names.h).
    std::function<std::vector<ListedPort>()> listPorts;
};

inline constexpr int MAX_PORT_NUMBER = 4;    // only COM1..COM4 ever reach a device
inline constexpr int PORT_BUTTON_COUNT = 8;  // the port dialog offers COM1..COM8

// One serial line: the backend it runs over, the devices named for its port numbers, and the
// device open on it. Each program's entry makes its line (a test its own) and hands it down in
// the records the exchange, the link test and the port probe take. Nothing of a line is shared
// with another, so several can live at once, each used by one thread. A line with no backend
// fails or does nothing at every operation, so the protocol code never has to ask.
struct SerialLine {
    // The line's operations; traced when the entry asked for a trace (tracedBackend, line_trace.h).
    SerialBackend backend;
    // The devices the operator named for port numbers, asked at every lookup, so a name the
    // operator edits into the working file counts from the next open on; empty: none is named.
    std::function<PortNames()> portNames;
    // The open device's name, or nothing when no port is open.
    std::optional<std::string> portHandle;
};

bool openPort(SerialLine& line, int n);  // closes the open port first, always; only 1..4 reach a device
// The same, and when the port does not open, why not in the operator's words; empty when it
// opens, for a number outside 1..4, or when the line gives no reason.
bool openPort(SerialLine& line, int n, std::string& failure);
void closePort(SerialLine& line);
void clearPort(SerialLine& line);
// With no port open, or no backend, both fail at once; neither ever reports more than it was given.
LineResult writePort(SerialLine& line, const std::uint8_t* bytes, std::size_t n);
LineResult readPort(SerialLine& line, std::uint8_t* buffer, std::size_t max);

}  // namespace taxi
