// The simulated meter's receiver: it takes well-formed frames and, after anything else,
// is in step again once the line has been quiet.
#include "sim/frame_receiver.h"

#include <gtest/gtest.h>

#include <random>

namespace taxi::sim {
namespace {

// Feeds the receiver chunks of bytes with arrival times and counts the frames it hands back. The
// helper makes a valid read frame, whose digit count can be varied to get a second, different one.
// A table tries single faults and the pause needed after each, then a random run looks for lasting
// damage in one long-lived receiver. Recovery depends on the gap between arrivals, so the times
// given to a receiver run forward.
Bytes readFrame(std::uint8_t count = 0)
{
    const RequestFrame f = buildRequestFrame(CommandCode::READ_SETTINGS, 8, nullptr, {0, count});
    return Bytes(f.bytes.begin(), f.bytes.begin() + f.length);
}

// Chunks of bytes with the time each arrives; how many frames the receiver takes.
struct Arrival {
    Bytes bytes;
    long long atMs;
};

std::size_t framesTaken(FrameReceiver& receiver, const std::vector<Arrival>& arrivals)
{
    std::size_t n = 0;
    for (const Arrival& a : arrivals) n += receiver.receive(a.bytes.data(), a.bytes.size(), a.atMs).size();
    return n;
}

Bytes join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FrameReceiver, TakesOnlyWhatHolds)
{
    const Bytes good = readFrame();
    Bytes badSum = good;
    // The checksum is the last of the 8 bytes; raised by one, it no longer brings the sum to 0.
    ++badSum[7];
    Bytes wrongLength = good;  // a read frame claiming to be a header line
    wrongLength[0] = 32;
    const Bytes cut(good.begin(), good.begin() + 5);
    struct Case {
        const char* what;
        std::vector<Arrival> arrivals;
        std::size_t frames;
    };
    // More than 10 ms of quiet puts the receiver back in step: after a cut frame, one that comes
    // at 11 ms is taken and one at 10 ms is lost. Arrivals 5 ms apart leave no such quiet, so
    // valid frames amid garbage are lost too.
    const Case cases[] = {
        {"one frame", {{good, 0}}, 1},
        {"a frame in pieces, close together", {{cut, 0}, {Bytes(good.begin() + 5, good.end()), 5}}, 1},
        {"two frames back to back", {{join(good, readFrame(1)), 0}}, 2},
        {"bad checksum", {{badSum, 0}}, 0},
        {"bad checksum, then a frame at once", {{join(badSum, good), 0}}, 0},
        {"bad checksum, a pause, a frame", {{badSum, 0}, {good, 50}}, 1},
        {"length wrong for its command", {{join(wrongLength, Bytes(24, 0)), 0}, {good, 50}}, 1},
        {"length byte below 8", {{{7, 0x70, 0, 0, 0, 0, 0}, 0}, {good, 11}}, 1},
        {"length byte above 32", {{{33}, 0}, {good, 20}}, 1},
        {"cut frame, a pause, a frame", {{cut, 0}, {good, 11}}, 1},
        {"cut frame, a frame too soon", {{cut, 0}, {good, 10}}, 0},
        {"garbage going on and on", {{Bytes(100, 0xFF), 0}, {good, 5}, {Bytes(100, 0xFF), 10}, {good, 15}}, 0},
        {"garbage, then quiet", {{Bytes(100, 0xFF), 0}, {good, 5}, {good, 100}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameReceiver receiver;
        EXPECT_EQ(framesTaken(receiver, c.arrivals), c.frames);
    }
}

TEST(FrameReceiver, RandomStreamsNeverLeaveItOutOfStep)
{
    std::mt19937 random(20240501);  // a fixed random start value, so a failure repeats
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> size(1, 700);
    FrameReceiver receiver;
    long long now = 0;
    for (int round = 0; round < 300; ++round) {
        Bytes noise(static_cast<std::size_t>(size(random)));
        for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(byte(random));
        // The result is not checked, since noise may by chance hold a valid frame.
        receiver.receive(noise.data(), noise.size(), now);
        // Longer than the quiet the receiver needs, so whatever the noise left half read must be
        // dropped by now.
        now += 30;
        const Bytes good = readFrame();
        ASSERT_EQ(receiver.receive(good.data(), good.size(), now).size(), 1u) << "round " << round;
        now += 30;
    }
}

}  // namespace
}  // namespace taxi::sim
