// A customer's meter played back from a line trace: each request that arrives is matched with
// the trace's next request, and answered with what the trace's program read after it, at the
// moments it read them; a request the trace did not get gets nothing. The trace is read as the
// replay goes, a request ahead of the client, so a trace of any size is served in the same
// small memory.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/file_in_pieces.h"
#include "trace/trace_reading.h"
#include "sim/frame_receiver.h"
#include "sim/simulated_meter.h"

namespace taxi::sim {

// A trace stamps a run when the program read it; the first run of an answer is read at the tick
// the program collects, and a reply that came in just before it would be missed if it came later.
// So each run goes out this much ahead of its recorded delay after the request, the pauses between
// the runs being the trace's; a first run recorded late, after its tick (a loaded machine), goes
// out this much ahead of the tick instead. Less than half the collection's 25 ms pause, so the
// replaying program reads each run in the same read as the recorded one did, and enough for a
// busy bench to wake the simulator late without the program missing the run.
inline constexpr long long REPLY_LEAD_MS = 12;
// The first request after the port was opened goes out at the end of the step that opened it, and
// the opening takes the program a time of its own, from one to some sixty milliseconds here: the
// collection that tick brings comes as much sooner after that request as the replaying program
// opens its port more slowly. So the first run of its answer goes out this far ahead.
inline constexpr long long AFTER_OPEN_LEAD_MS = 100;
// The most an answer holds; a trace's program reads a reply of at most 1000 bytes.
inline constexpr std::size_t LONGEST_ANSWER = 64 * 1024;

// One request of the trace and the runs its program read after it.
struct ReplayStep {
    std::vector<TraceByte> request;  // as the trace shows it: the password and checksum masked
    std::vector<Piece> answer;       // nothing where the program read nothing
    int line = 0;                    // the request's line in the trace
    bool cut = false;                // the answer was longer than LONGEST_ANSWER
    bool afterOpen = false;          // the first request since the port was opened
};

using TraceEventSource = std::function<std::optional<TraceEvent>()>;

// The steps of a trace, made from its events as they are asked for. The bytes that a send's
// clearing threw away came after the collection before it: they go out between the two.
class ReplaySteps {
public:
    explicit ReplaySteps(TraceEventSource events);
    std::optional<ReplayStep> next();

private:
    TraceEventSource events_;
    std::optional<TraceEvent> request_;  // the next step's request, read ahead
    bool opened_ = false;                // the port was opened since the request before it
};

std::vector<ReplayStep> replaySteps(const std::vector<TraceEvent>& events);

// A trace file opened to be replayed: refused when it cannot be read, is empty, or holds no
// trace line; otherwise its steps, read from the file as the replay asks for them.
class ReplayFile {
public:
    // warn is told each line that is no trace line, the first SKIPPED_LINES_NAMED of them by number.
    ReplayFile(const std::string& path, std::function<void(const std::string&)> warn);
    ReplayFile(const ReplayFile&) = delete;
    ReplayFile& operator=(const ReplayFile&) = delete;

    const std::string& error() const { return error_; }
    // The next step; nothing after the last.
    std::optional<ReplayStep> next();
    // Called once the replay is over: the lines passed over past those named, counted to the end.
    std::string skippedSummary();

private:
    void reportSkipped();

    std::string path_;
    std::function<void(const std::string&)> warn_;
    std::unique_ptr<FileInPieces> file_;
    std::unique_ptr<TraceReader> reader_;
    std::unique_ptr<ReplaySteps> steps_;
    std::optional<ReplayStep> first_;
    std::size_t namedSoFar_ = 0;
    std::string error_;
};

// The frame is the one the trace holds: every byte the trace shows is the same, a masked byte
// (a password value, the checksum) matches any. The date and time a clock request carries are
// this computer's clock when it is sent, which a replay never repeats: they match any too.
bool requestMatches(const std::vector<TraceByte>& expected, const Bytes& frame);

class ReplayMeter {
public:
    using StepSource = std::function<std::optional<ReplayStep>()>;
    // report is told each request that is not the trace's next, with what was expected.
    ReplayMeter(StepSource steps, std::function<void(const std::string&)> report);
    ReplayMeter(std::vector<ReplayStep> steps, std::function<void(const std::string&)> report);

    Reception receive(const std::uint8_t* bytes, std::size_t n, long long nowMs);

    std::size_t requestsServed() const { return served_; }
    // The trace's requests, all of them: read to its end first.
    std::size_t requestsInTrace();
    int mismatches() const { return mismatches_; }
    // The client asked for exactly the trace's requests.
    bool followedTheTrace();

private:
    const ReplayStep* expected();
    void reportMismatch(const Bytes& frame);

    StepSource steps_;
    std::function<void(const std::string&)> report_;
    FrameReceiver receiver_;
    std::optional<ReplayStep> expected_;
    bool traceOver_ = false;
    std::size_t served_ = 0;
    std::size_t left_ = 0;  // steps read past the last served, once the trace was read to its end
    int arrived_ = 0;
    int mismatches_ = 0;
};

}  // namespace taxi::sim
