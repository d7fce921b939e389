// A customer's meter played back from a line trace: each request that arrives is matched with
// the trace's next request, and answered with what the trace's program read after it, in the
// same runs with the same pauses between them; a request the trace did not get gets nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "link/trace_reading.h"
#include "sim/frame_receiver.h"
#include "sim/simulated_meter.h"

namespace taxi::sim {

// A trace stamps a run when the program read it, which is up to a collection's pause after it
// came, and the program reads at its own tick: a port opened more slowly than the customer's
// moves the first read tens of milliseconds earlier. So every run goes out this far ahead of
// the moment the trace's program read it; the pauses between the runs are the trace's.
inline constexpr long long REPLY_LEAD_MS = 100;

// One request of the trace and the runs its program read after it.
struct ReplayStep {
    std::vector<TraceByte> request;  // as the trace shows it: the password and checksum masked
    std::vector<Piece> answer;       // nothing where the program read nothing
    int line = 0;                    // the request's line in the trace
};

std::vector<ReplayStep> replaySteps(const std::vector<TraceEvent>& events);

struct LoadedReplay {
    std::vector<ReplayStep> steps;
    std::vector<int> skippedLines;  // no trace lines, passed over
    std::string error;              // why the file is no trace to replay; empty when it is one
};

// The steps of a trace file (a UTF-8 path): nothing to replay in a file that cannot be read, is
// empty, or holds no trace line.
LoadedReplay loadReplay(const std::string& path);

// The frame is the one the trace holds: every byte the trace shows is the same, a masked byte
// (a password value, the checksum) matches any. The date and time a clock request carries are
// this computer's clock when it is sent, which a replay never repeats: they match any too.
bool requestMatches(const std::vector<TraceByte>& expected, const Bytes& frame);

class ReplayMeter {
public:
    // report is told each request that is not the trace's next, with what was expected.
    ReplayMeter(std::vector<ReplayStep> steps, std::function<void(const std::string&)> report);

    Reception receive(const std::uint8_t* bytes, std::size_t n, long long nowMs);

    std::size_t requestsServed() const { return next_; }
    std::size_t requestsInTrace() const { return steps_.size(); }
    int mismatches() const { return mismatches_; }
    // The client asked for exactly the trace's requests.
    bool followedTheTrace() const { return mismatches_ == 0 && next_ == steps_.size(); }

private:
    void reportMismatch(const Bytes& frame) const;

    std::vector<ReplayStep> steps_;
    std::function<void(const std::string&)> report_;
    FrameReceiver receiver_;
    std::size_t next_ = 0;
    int arrived_ = 0;
    int mismatches_ = 0;
};

}  // namespace taxi::sim
