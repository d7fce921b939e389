// A line trace read back (see line_trace.h for how it is written): each line as the event it
// records, for the support engineer's timeline and for the simulator that replays a customer's
// meter. Lines that are no trace line are passed over and counted by number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taxi {

enum class TraceEventKind { OPEN, OPEN_FAILED, SENT, RECEIVED, CLOSE };

// One byte as the trace shows it: its value, or masked ("**"), its value unknown.
struct TraceByte {
    std::uint8_t value = 0;
    bool masked = false;
    bool operator==(const TraceByte&) const = default;
};

struct TraceEvent {
    int line = 0;           // in the file, from 1
    long long stampMs = 0;  // milliseconds since 1970-01-01 00:00 UTC
    TraceEventKind kind = TraceEventKind::CLOSE;
    std::string device;            // OPEN, OPEN_FAILED
    std::string reason;            // OPEN_FAILED, when the line gave one
    std::vector<TraceByte> bytes;  // SENT (masked where the password and checksum were), RECEIVED
};

struct TraceReading {
    std::vector<TraceEvent> events;
    std::vector<int> skippedLines;  // the numbers of the lines that are no trace line
};

// Every line of a trace file's text; CR LF line ends and a UTF-8 byte-order mark are taken too,
// as an editor may leave them.
TraceReading readTrace(std::string_view text);

// The moment a stamp such as "2026-12-22T06:18:00.123Z" stands for; nothing when it is none.
std::optional<long long> traceStampMs(std::string_view stamp);

// The bytes as the trace writes them: "08 70 ** ** ** ** 06 **".
std::string traceBytesText(const std::vector<TraceByte>& bytes);

}  // namespace taxi
