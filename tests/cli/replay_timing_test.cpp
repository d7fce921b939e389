// A recorded read and write replayed to taxiprog-cli: each reply leaves the replaying meter within
// 5 ms of its delay after the request in the recording, so a customer's timing is seen on the
// bench as it was; and the client's exchange is the recorded one. The answer to the first request
// after the port was opened leaves 100 ms ahead: how long the opening takes is the program's own.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "cli_process.h"
#include "trace/trace_reading.h"
#include "sim/replay_meter.h"
#include "tests/support/fixtures.h"
#include "tests/support/sim_meter.h"
#include "tests/support/working_folder.h"

namespace taxi::test {
namespace {

constexpr long long MOST_DEVIATION_MS = 5;
constexpr int STALLS_ALLOWED = 2;

// Each run the trace's program read, as the delay after the request before it at which the replay
// is to send it: the moment its program read it, less the lead.
std::vector<long long> recordedDelays(const std::string& trace)
{
    std::vector<long long> delays;
    long long requestMs = 0;
    bool opened = false;
    bool firstRun = false;
    for (const TraceEvent& e : readTrace(trace).events) {
        if (e.kind == TraceEventKind::OPEN) opened = true;
        if (e.kind == TraceEventKind::SENT) {
            requestMs = e.stampMs;
            firstRun = opened;
            opened = false;
        }
        if (e.kind != TraceEventKind::RECEIVED) continue;
        delays.push_back(e.stampMs - requestMs - (firstRun ? sim::AFTER_OPEN_LEAD_MS : sim::REPLY_LEAD_MS));
        firstRun = false;
    }
    return delays;
}

// Each write of the simulator's log, as its delay after the request that came in before it.
std::vector<long long> departureDelays(const std::string& log)
{
    std::vector<long long> delays;
    std::istringstream lines(log);
    std::string line;
    double requestSeconds = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        double seconds = 0;
        std::string direction;
        if (!(fields >> seconds >> direction)) continue;
        if (direction == "in") requestSeconds = seconds;
        if (direction == "out") delays.push_back(std::llround((seconds - requestSeconds) * 1000));
    }
    return delays;
}

// What the program sent and read, in order, its bytes as the trace shows them.
std::vector<std::string> exchangeOf(const std::string& trace)
{
    std::vector<std::string> exchange;
    for (const TraceEvent& e : readTrace(trace).events)
        if (e.kind == TraceEventKind::SENT || e.kind == TraceEventKind::RECEIVED)
            exchange.push_back((e.kind == TraceEventKind::SENT ? "sent " : "received ") + traceBytesText(e.bytes));
    return exchange;
}

TEST(ReplayTiming, EachReplyLeavesAtItsRecordedDelay)
{
    TemporaryFolder folder;
    folder.write("recorded.txt", readWriteTraceFixture());
    testing::SimMeter replay(folder.path().string(), {"--replay", folder.file("recorded.txt")});
    ASSERT_TRUE(replay.started()) << replay.failure();
    folder.write("dRk.cfG", "[PORTS]\r\nCOM1=" + replay.device() + "\r\n");
    const std::map<std::string, std::string> env{{"TAXIPROG_PASSWORD", ""}, {"TAXIPROG_TRACE", "replayed.txt"}};
    const CliResult read = CliProcess(folder.path(), {"read", "-q", "-o", "park.dRk"}, env).wait();
    EXPECT_EQ(read.exitCode, 0) << read.err;
    // The trace was made by a write that read nothing first.
    const CliResult write = CliProcess(folder.path(), {"write", "-q", "--no-backup", "park.dRk"}, env).wait();
    EXPECT_EQ(write.exitCode, 0) << write.err;
    EXPECT_EQ(WEXITSTATUS(replay.stop()), 0) << "the client asked for exactly the recorded requests";

    EXPECT_EQ(exchangeOf(folder.read("replayed.txt")), exchangeOf(readWriteTraceFixture()));
    const std::vector<long long> recorded = recordedDelays(readWriteTraceFixture());
    const std::vector<long long> departed = departureDelays(folder.read("sim.log"));
    ASSERT_EQ(departed.size(), recorded.size());
    // A busy machine wakes the simulator late now and then: that moves one reply, never all of
    // them. So at most STALLS_ALLOWED replies may leave later than MOST_DEVIATION_MS, and none
    // later than the lead, past which the program would have missed it.
    int stalls = 0;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        const long long deviation = departed[i] - recorded[i];
        const bool stall = deviation > MOST_DEVIATION_MS && deviation < sim::REPLY_LEAD_MS;
        stalls += stall ? 1 : 0;
        if (!stall) {
            EXPECT_LE(std::llabs(deviation), MOST_DEVIATION_MS)
                << "reply " << i + 1 << ": left " << departed[i] << " ms after its request, recorded " << recorded[i];
        }
    }
    EXPECT_LE(stalls, STALLS_ALLOWED) << "replies late by more than " << MOST_DEVIATION_MS << " ms";
}

}  // namespace
}  // namespace taxi::test
