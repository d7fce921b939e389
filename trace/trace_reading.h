// A line trace read back (see line_trace.h for how it is written): each line as the event it
// records, for the support engineer's timeline and for the simulator that replays a customer's
// meter. Lines that are no trace line are passed over and counted by number. A trace is read a
// line at a time from a source of bytes, so that its size never decides the memory it takes:
// a line longer than any the program writes is passed over as it is read, not gathered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taxi {

enum class TraceEventKind { OPEN, OPEN_FAILED, SENT, SEND_FAILED, RECEIVED, READ_FAILED, DISCARDED, CLOSE };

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
    std::string reason;            // OPEN_FAILED when the line gave one, SEND_FAILED, READ_FAILED
    std::vector<TraceByte> bytes;  // SENT and SEND_FAILED (masked where the password and checksum
                                   // were), RECEIVED, DISCARDED
};

// The longest line read as a trace line. The program's longest is a run received of a whole
// reply buffer, about 3 kB; a device's path and a system's reason are far shorter.
inline constexpr std::size_t LONGEST_TRACE_LINE = 64 * 1024;
// No trace the program writes comes near this size; a file past it is refused before it is read.
inline constexpr std::uint64_t LARGEST_TRACE_FILE = 512ull * 1024 * 1024;
// How many of the passed-over lines are named by number; the others are only counted.
inline constexpr std::size_t SKIPPED_LINES_NAMED = 100;

// Where a trace's bytes come from: fills buffer with at most size bytes and says how many came,
// 0 at the end.
using TraceSource = std::function<std::size_t(char* buffer, std::size_t size)>;

struct SkippedLines {
    std::vector<int> named;  // the first SKIPPED_LINES_NAMED of them, by number
    long long count = 0;     // all of them
    bool operator==(const SkippedLines&) const = default;
};

// Reads a trace one event at a time. Line ends are LF, CR LF or CR alone; a UTF-8 byte-order
// mark at the start is passed over, as an editor may leave them.
class TraceReader {
public:
    explicit TraceReader(TraceSource source);

    // The next event, or nothing at the end of the trace.
    std::optional<TraceEvent> next();
    const SkippedLines& skipped() const { return skipped_; }
    long long eventsRead() const { return events_; }

private:
    bool nextLine();  // the next line into line_; false at the end
    int nextByte();   // -1 at the end
    void skip(int line);

    TraceSource source_;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
    std::string line_;
    bool lineTooLong_ = false;
    int number_ = 0;
    long long events_ = 0;
    SkippedLines skipped_;
};

// The whole of a trace held as text, for the tests and for small traces.
struct TraceReading {
    std::vector<TraceEvent> events;
    std::vector<int> skippedLines;  // the numbers of the lines that are no trace line
};
TraceReading readTrace(std::string_view text);

// A source over text held in memory.
TraceSource textSource(std::string_view text);

// The event a line of the trace records, its line number left 0; nothing for a line of
// anything else.
std::optional<TraceEvent> traceLine(std::string_view line);

// The moment a stamp such as "2026-12-22T06:18:00.123Z" stands for; nothing when it is none.
std::optional<long long> traceStampMs(std::string_view stamp);

// The bytes as the trace writes them: "08 70 ** ** ** ** 06 **".
std::string traceBytesText(const std::vector<TraceByte>& bytes);

}  // namespace taxi
