// A line trace as a support engineer reads it: one event a line, each request by its name with
// the values it carries, each reply by its code's name, the misses, the port, and how every
// exchange ended; then the counts. Shared by taxiprog-cli's trace command and its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/trace_exchanges.h"
#include "link/trace_reading.h"

namespace taxi {

enum class TimelineKind { PORT_OPENED, PORT_REFUSED, PORT_CLOSED, REQUEST, REPLY, NO_ANSWER, ENDING };

// One run of a reply: the bytes one read brought, and the pause since the run before it.
struct ReplyRun {
    std::size_t length = 0;
    long long pauseMs = 0;  // 0 for the first run
};

struct TimelineEvent {
    int line = 0;        // in the trace file; 0 for what the timeline adds (a miss, an ending)
    long long atMs = 0;  // since the trace's first event
    TimelineKind kind = TimelineKind::PORT_CLOSED;
    std::string name;  // "чтение настроек", "блок настроек", "нет ответа", ...
    std::vector<std::string> fields;  // what it carries, in words: list lines, digit counts, the device
    std::uint8_t code = 0;            // REQUEST: the command; REPLY: the code the program reads
    std::size_t length = 0;           // REQUEST, REPLY: bytes
    bool checksumHolds = false;       // REPLY
    bool accepted = false;            // REPLY: taken as an answer (not empty, sums to 0, code not 0x54)
    std::vector<ReplyRun> runs;       // REPLY
};

struct TraceSummary {
    int requests = 0;
    int answers = 0;                    // judged requests that got an answer the program takes
    int misses = 0;                     // judged requests that did not
    std::vector<TracedEnding> endings;  // every exchange's, in order; the last is how the trace ends
};

struct Timeline {
    std::vector<TimelineEvent> events;
    TraceSummary summary;
};

Timeline traceTimeline(const std::vector<TraceEvent>& events);

// Russian counts: "1 цифра", "3 цифры", "6 цифр"; "1 байт", "3 байта", "279 байт".
std::string countText(long long n, const char* one, const char* few, const char* many);

}  // namespace taxi
