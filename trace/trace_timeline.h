// A line trace as a support engineer reads it: one event a line, each request by its name with
// the values it carries, each reply by its code's name (a settings block as its list lines), the
// misses, the answers cancelled or thrown away, the port, how every exchange ended and what a
// write's read-back found; then the counts. Told as the trace is read, an event at a time, so
// that a trace of any length takes no more memory than a short one. Shared by taxiprog-cli's
// trace command and its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/block_compare.h"
#include "data/device_data.h"
#include "trace/trace_exchanges.h"
#include "trace/trace_reading.h"

namespace taxi {

enum class TimelineKind {
    PORT_OPENED,
    PORT_REFUSED,
    PORT_CLOSED,
    REQUEST,
    NOT_SENT,  // a request the system refused to write
    REPLY,
    NO_ANSWER,
    CANCELLED,    // an answer no longer awaited: the operator cancelled first
    READ_FAILED,  // the system failed a read of the answer
    DISCARDED,    // bytes that came after the collection, thrown away by the next send's clearing
    READ_BACK,    // a read after a write, held against what the write sent
    ENDING,
};

// One run of a reply: the bytes one read brought, and the pause since the run before it.
struct ReplyRun {
    std::size_t length = 0;
    long long pauseMs = 0;  // 0 for the first run
};

struct TimelineEvent {
    int line = 0;               // in the trace file; 0 for what the timeline adds (a miss, an ending)
    long long atMs = 0;         // since the trace's first event
    bool timeWentBack = false;  // its stamp is earlier than the one of the line before it
    TimelineKind kind = TimelineKind::PORT_CLOSED;
    std::string name;  // "чтение настроек", "блок настроек", "нет ответа", ...
    std::vector<std::string> fields;          // what it carries, in words: list lines, digit counts, the device
    std::uint8_t code = 0;                    // REQUEST, NOT_SENT: the command; REPLY: the code the program reads
    std::size_t length = 0;                   // REQUEST, NOT_SENT, REPLY, DISCARDED: bytes
    bool checksumHolds = false;               // REPLY
    bool accepted = false;                    // REPLY: taken as an answer
    std::vector<ReplyRun> runs;               // REPLY
    std::optional<DeviceData> block;          // REPLY: the whole settings block it carries
    std::vector<LineDifference> differences;  // READ_BACK: the meter's line first, the written second
};

// Every request ends in one of the counts after it; they add up to requests.
struct TraceSummary {
    int requests = 0;
    int answers = 0;     // judged, and an answer came that the program takes
    int garbled = 0;     // judged, and what came is no answer the program takes
    int silent = 0;      // judged, and nothing came
    int substitute = 0;  // the link test's requests with the substitute password: their answers are never read
    int cancelled = 0;   // the operator cancelled while the answer was awaited
    int lineFailed = 0;  // the system refused to write the request or failed the read of its answer
    int misses() const { return garbled + silent; }
    int discarded = 0;  // runs of bytes the clearing before a send threw away
    long long discardedBytes = 0;
    // Every exchange's ending, in order, the first ENDINGS_LISTED of them; the last one always.
    std::vector<TracedEnding> endings;
    long long endingCount = 0;
    std::optional<TracedEnding> lastEnding;
};

inline constexpr std::size_t ENDINGS_LISTED = 100;

class TraceTimeline {
public:
    using Sink = std::function<void(const TimelineEvent&)>;
    explicit TraceTimeline(Sink sink);
    ~TraceTimeline();
    TraceTimeline(const TraceTimeline&) = delete;
    TraceTimeline& operator=(const TraceTimeline&) = delete;

    // The trace's next event: what it tells goes to the sink, now or with the events after it.
    void take(const TraceEvent& event);
    // The trace is over.
    void finish();
    const TraceSummary& summary() const;

private:
    class Builder;
    std::unique_ptr<Builder> builder_;
};

// The whole timeline of a trace held in memory, for the tests.
struct Timeline {
    std::vector<TimelineEvent> events;
    TraceSummary summary;
};
Timeline traceTimeline(const std::vector<TraceEvent>& events);

}  // namespace taxi
