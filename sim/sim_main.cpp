// taxiprog-sim: a simulated taximeter on a pseudo-terminal, for the tests and the demo; or, with
// --replay, the meter of a customer's line trace.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/out_of_memory.h"
#include "sim/pty_server.h"
#include "sim/replay_meter.h"
#include "sim/sim_options.h"

namespace {

using namespace taxi::sim;

void warn(const std::string& text) { std::fprintf(stderr, "taxiprog-sim: %s\n", text.c_str()); }

int replay(const SimOptions& options)
{
    ReplayFile trace(*options.replayFile, warn);
    if (!trace.error().empty()) {
        warn(trace.error());
        return 2;
    }
    // The meter draws its steps from trace while serving and again when counting, so trace is
    // declared first and outlives it.
    ReplayMeter meter([&trace] { return trace.next(); }, warn);
    const int served = servePty(
        [&](const std::uint8_t* b, std::size_t n, long long now) { return meter.receive(b, n, now); }, options);
    const bool followed = meter.followedTheTrace();
    // Must precede skippedSummary(), which reads the file to its end without making steps; the
    // count would then miss the requests not yet reached.
    const std::size_t inTrace = meter.requestsInTrace();
    if (const std::string skipped = trace.skippedSummary(); !skipped.empty()) warn(skipped);
    // A failure of the serving itself outranks the comparison with the trace: its status is
    // returned, and the summary of the client's requests is not printed.
    if (served != 0) return served;
    if (followed) return 0;
    warn("клиент спросил не ровно то, что в журнале: запросы журнала — " + std::to_string(meter.requestsServed()) +
         " из " + std::to_string(inTrace) + ", запросы не из журнала — " + std::to_string(meter.mismatches()));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    endOnOutOfMemory();
    // The program's own name is left out, so the parser sees options only.
    const std::vector<std::string> args(argv + 1, argv + argc);
    SimOptions options;
    std::string error;
    if (!parseSimOptions(args, options, error)) {
        std::fprintf(stderr, "taxiprog-sim: %s\nСправка: taxiprog-sim --help\n", error.c_str());
        return 2;
    }
    // Looked at after parsing succeeded, so a bad option beside --help still ends with status 2;
    // help in turn wins over a replay.
    if (options.help) {
        std::fputs(simHelp().c_str(), stdout);
        return 0;
    }
    if (options.replayFile) return replay(options);
    SimulatedMeter meter;
    // Settings and faults are applied before the terminal is opened, so a bad file or fault name
    // ends the program with nothing served.
    if (!prepareMeter(options, meter, error)) {
        std::fprintf(stderr, "taxiprog-sim: %s\n", error.c_str());
        return 2;
    }
    return servePty([&](const std::uint8_t* b, std::size_t n, long long now) { return meter.receive(b, n, now); },
                    options);
}
