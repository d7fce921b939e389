// The meter of a line trace: which frames it takes for the trace's requests, what it answers and
// when, and what it says of a request the trace does not hold next.
#include "sim/replay_meter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/line_trace.h"
#include "tests/support/working_folder.h"

namespace taxi::sim {
namespace {

// Traces written here as text are turned into replay steps and held against the times, matches and
// messages that a replay must give. The helpers build trace lines from real request frames, and
// readTrace and replaySteps turn the text into steps of one request and the runs that answered it.
// The first tests look at the steps themselves, the next at matching a frame to a step, and the
// last two feed the steps to a ReplayMeter or read a trace from disk through ReplayFile. They
// share the customer password, the read request and the sample trace, which are built from one
// another and so must stay in this order.
constexpr long long START_MS = 1797920280000;  // 2026-12-22T06:18:00.000Z

Bytes frame(std::uint8_t command, const Bytes& payload, const AccessPassword& password)
{
    // The length byte counts the whole frame, the 8 bytes around the payload included: an empty
    // payload gives 0x08, and 24 spaces give 32, the 0x20 seen in the mismatch message below.
    const RequestFrame f =
        buildRequestFrame(command, static_cast<std::uint8_t>(8 + payload.size()), payload.data(), password);
    // Cut at the frame's own length, so that the result holds just the bytes that go on the line.
    return Bytes(f.bytes.begin(), f.bytes.begin() + f.length);
}

// Takes ms as an offset from START_MS, so the difference between two offsets in a test is the
// delay the steps must show.
std::string line(long long ms, const std::string& what) { return traceStamp(START_MS + ms) + " " + what + "\n"; }
// A sent line goes through the masking, so the steps made from it don't know the password's value
// or the checksum; a received line keeps its bytes as they are.
std::string sentLine(long long ms, const Bytes& f) { return line(ms, "sent " + maskedFrameText(f.data(), f.size())); }
std::string receivedLine(long long ms, const Bytes& b) { return line(ms, "received " + hexText(b.data(), b.size())); }

const AccessPassword CUSTOMERS{123456, 6};
const Bytes READ = frame(CommandCode::READ_SETTINGS, {}, CUSTOMERS);
// The bytes add up to 256 (3 + 145 + 108), so the checksum holds.
const Bytes ACK{3, 0x91, 0x6C};

// A read missed once, then answered in two runs; a header line answered at once.
const std::string TRACE = line(0, "open /dev/ttyUSB0") + sentLine(1, READ) + line(715, "close") +
                          line(1320, "open /dev/ttyUSB0") + sentLine(1321, READ) + receivedLine(2030, {0x05, 0x71}) +
                          receivedLine(2056, {0x00, 0x00, 0x8A}) + line(2110, "close") +
                          line(2200, "open /dev/ttyUSB0") + sentLine(2201, frame(0x62, Bytes(24, ' '), CUSTOMERS)) +
                          receivedLine(2696, ACK) + line(2750, "close");

std::vector<ReplayStep> stepsOf(const std::string& text) { return replaySteps(readTrace(text).events); }

// Each run goes out a little ahead of the moment its program read it, the first run of a request
// sent right after the port opened far ahead: that program's opening took a time of its own.
TEST(ReplayMeter, StepsAreTheTracesRequestsWithTheRunsTheirProgramRead)
{
    const Bytes header = frame(0x62, Bytes(24, ' '), CUSTOMERS);
    // Two more requests follow the trace's last close with no open line before them, which sets
    // them apart from the three that come right after an open.
    const std::vector<ReplayStep> steps =
        stepsOf(TRACE + sentLine(2800, header) + receivedLine(3303, ACK) + sentLine(3310, header) +
                receivedLine(3804, ACK));
    ASSERT_EQ(steps.size(), 5u);
    // The four password bytes and the checksum are unknown to the step, while the digit count 06
    // stays readable.
    EXPECT_EQ(traceBytesText(steps[0].request), "08 70 ** ** ** ** 06 **");
    // Lines count from 1, and the open line is the first.
    EXPECT_EQ(steps[0].line, 2);
    EXPECT_TRUE(steps[0].answer.empty()) << "the first read went unanswered";
    // The two runs make one reply of five bytes, but they stay separate so that the replay can
    // pause between them.
    ASSERT_EQ(steps[1].answer.size(), 2u);
    EXPECT_TRUE(steps[1].afterOpen);
    EXPECT_EQ(steps[1].answer[0].bytes, (Bytes{0x05, 0x71}));
    // Sent at 1321 and read at 2030, which is 709 ms.
    EXPECT_EQ(steps[1].answer[0].delayMs, 709 - AFTER_OPEN_LEAD_MS);
    EXPECT_EQ(steps[1].answer[1].bytes, (Bytes{0x00, 0x00, 0x8A}));
    // A run's delay counts from the run before it, so the moment of the second is the sum of both:
    // 2056 - 1321 = 735. Only the first run takes the larger lead of a fresh opening.
    EXPECT_EQ(steps[1].answer[0].delayMs + steps[1].answer[1].delayMs, 735 - REPLY_LEAD_MS)
        << "the second run at the moment its program read it, less the lead";
    ASSERT_EQ(steps[2].answer.size(), 1u);
    // Sent at 2201 and read at 2696, again right after an open.
    EXPECT_EQ(steps[2].answer[0].delayMs, 495 - AFTER_OPEN_LEAD_MS);
    EXPECT_FALSE(steps[3].afterOpen);
    ASSERT_EQ(steps[3].answer.size(), 1u);
    // The trace shows 3303 - 2800 = 503 ms, and the step goes back to 495.
    EXPECT_EQ(steps[3].answer[0].delayMs, 495 - REPLY_LEAD_MS) << "read 8 ms after its tick: the tick is the time";
    ASSERT_EQ(steps[4].answer.size(), 1u);
    // 3804 - 3310 = 494, just short of 495, is kept as it is and not rounded up.
    EXPECT_EQ(steps[4].answer[0].delayMs, 494 - REPLY_LEAD_MS);
}

// Bytes a send's clearing threw away came after the collection before it: they go out half way
// between the two, so the replayed program collects nothing of them and clears them away too.
TEST(ReplayMeter, DiscardedBytesGoOutBetweenTheCollectionAndTheClearing)
{
    const Bytes header = frame(0x62, Bytes(24, ' '), CUSTOMERS);
    // The first request has only discarded bytes, the second a received run and then discarded
    // bytes, so both ways of placing them are covered.
    const std::string trace = sentLine(0, header) + line(660, "discarded 03 91 6C") + sentLine(661, header) +
                              receivedLine(1156, ACK) + line(1221, "discarded 03 91 6C") + sentLine(1240, READ);
    const std::vector<ReplayStep> steps = stepsOf(trace);
    ASSERT_EQ(steps.size(), 3u);
    ASSERT_EQ(steps[0].answer.size(), 1u);
    EXPECT_EQ(steps[0].answer[0].bytes, ACK);
    // Half way between 495 and the clearing at 660, which is 577 in whole milliseconds.
    EXPECT_EQ(steps[0].answer[0].delayMs, (495 + 660) / 2) << "after the write's collection at its 9th tick";
    ASSERT_EQ(steps[1].answer.size(), 2u);
    EXPECT_EQ(steps[1].answer[0].delayMs, 495 - REPLY_LEAD_MS);
    const int collected = 495 + 25;  // the collection's pause after its last run
    // The clearing came at 1221, 560 ms after the send at 661, so the discarded run is due at (520
    // + 560) / 2 = 540 ms, counted through both delays.
    EXPECT_EQ(steps[1].answer[0].delayMs + steps[1].answer[1].delayMs, (collected + 560) / 2);
}

TEST(ReplayMeter, ARequestMatchesWhatTheTraceShowsOfIt)
{
    // The request is copied out of a temporary list of steps into a named vector, which the table
    // below can then refer to.
    const std::vector<TraceByte> read = stepsOf(sentLine(0, READ))[0].request;
    const Bytes date = frame(CommandCode::SET_DATE, {24, 12, 25}, CUSTOMERS);
    const std::vector<TraceByte> dateInTrace = stepsOf(sentLine(0, date))[0].request;
    const std::vector<TraceByte> header = stepsOf(sentLine(0, frame(0x62, Bytes(24, ' '), CUSTOMERS)))[0].request;
    struct Case {
        const char* name;
        // A reference to one of the vectors above, so they have to outlive the table.
        const std::vector<TraceByte>& expected;
        Bytes frame;
        bool matches;
    };
    // What the trace masks can't decide a match, so another password of six digits passes. The
    // digit count, the command and a header line's text are visible and must agree. A set-date
    // request matches whatever date it carries, but its digit count still has to be the same.
    const Case cases[] = {
        {"the customer's own password", read, READ, true},
        {"another password of as many digits", read, frame(CommandCode::READ_SETTINGS, {}, {654321, 6}), true},
        {"another digit count", read, frame(CommandCode::READ_SETTINGS, {}, {12345, 5}), false},
        {"another command", read, frame(0x62, Bytes(24, ' '), CUSTOMERS), false},
        {"another header line", header, frame(0x62, Bytes(24, 'x'), CUSTOMERS), false},
        {"a longer frame", read,
         [] {
             // The bytes the trace shows all agree here, so only the extra length can refuse the
             // frame.
             Bytes f = READ;
             f.push_back(0);
             return f;
         }(),
         false},
        {"another day and time", dateInTrace, frame(CommandCode::SET_DATE, {1, 1, 26}, {1, 6}), true},
        {"the date with another digit count", dateInTrace, frame(CommandCode::SET_DATE, {24, 12, 25}, {1, 1}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(requestMatches(c.expected, c.frame), c.matches) << c.name;
}

TEST(ReplayMeter, AnswersTheTracesRequestsInTurnAndNothingElse)
{
    std::vector<std::string> reported;
    // The callback writes into reported, which is declared first and so outlives the meter.
    ReplayMeter meter(stepsOf(TRACE), [&](const std::string& text) { reported.push_back(text); });
    // Password 1 with six digits instead of the customer's: the header must match further down
    // although its masked bytes differ.
    const Bytes header = frame(0x62, Bytes(24, ' '), {1, 6});
    long long now = 0;
    // Moves the clock on by a second with each request, so no two arrive at the same moment.
    const auto send = [&](const Bytes& f) { return meter.receive(f.data(), f.size(), now += 1000); };

    EXPECT_TRUE(send(READ).answers.empty()) << "the trace's first read got nothing";
    // The trace holds its second read next, so the header comes too early.
    const Reception wrong = send(header);
    // The frame was whole and recognised; it is only left without an answer.
    EXPECT_TRUE(wrong.requestArrived);
    EXPECT_TRUE(wrong.answers.empty());
    ASSERT_EQ(reported.size(), 1u);
    // The message counts requests as they arrive, here the second, and names the line of the trace
    // where the expected one stands.
    EXPECT_EQ(reported[0],
              "запрос 2, 20 62 ** ** ** ** 06 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 "
              "20 20 20 ** (клише 1), не следующий в журнале: ожидался 08 70 ** ** ** ** 06 ** "
              "(чтение настроек) из строки 5; без ответа");
    // A mismatch doesn't use up the step: the read that was expected is still next and gets its
    // answer.
    const Reception answered = send(READ);
    ASSERT_EQ(answered.answers.size(), 1u);
    EXPECT_EQ(answered.answers[0].pieces.size(), 2u);
    EXPECT_EQ(send(header).answers.size(), 1u);
    // Four requests were sent, and the one that did not match is not counted.
    EXPECT_EQ(meter.requestsServed(), 3u);
    EXPECT_FALSE(meter.followedTheTrace()) << "one request it did not hold";

    // The three steps are used up, so even a read that matched before finds nothing.
    EXPECT_TRUE(send(READ).answers.empty());
    EXPECT_NE(reported.back().find("в журнале больше нет запросов"), std::string::npos) << reported.back();
    // The request out of turn and the one past the end both count.
    EXPECT_EQ(meter.mismatches(), 2);

    // Works without a callback; the same three requests in the trace's order leave no mismatch.
    ReplayMeter exact(stepsOf(TRACE), {});
    for (const Bytes& f : {READ, READ, header}) exact.receive(f.data(), f.size(), now += 1000);
    EXPECT_TRUE(exact.followedTheTrace());
}

TEST(ReplayMeter, AFileThatHoldsNoTraceIsNoneToReplay)
{
    test::WorkingFolder folder;
    // The path is known only at run time, so the expected error is kept as the text on either side
    // of it; an empty first half means that the file loads.
    const struct {
        const char* name;
        std::string text;
        std::string before;  // the error: before the path, after it
        std::string after;
    } cases[] = {
        {"empty", "", "Файл «", "» пуст"},
        {"foreign", "[COMMON]\r\nPULSES=1000\r\n", "Файл «", "» — не журнал обмена"},
        {"no request", line(0, "open /dev/ttyUSB0") + line(1, "close"), "В файле «", "» нет ни одного запроса"},
        {"a trace", "noise\n" + TRACE, "", ""},
    };
    for (const auto& c : cases) {
        const std::string path = folder.file(std::string(c.name) + ".txt");
        test::writeBytes(path, c.text);
        const ReplayFile replay(path, {});
        EXPECT_EQ(replay.error(), c.before.empty() ? "" : c.before + path + c.after) << c.name;
    }
    std::vector<std::string> warned;
    // Reads the file that the loop's last case has just written, so this part must come after the
    // loop.
    ReplayFile noisy(folder.file("a trace.txt"), [&](const std::string& w) { warned.push_back(w); });
    // The warning is there before the first step is asked for, and the line that is no trace line
    // doesn't stop the rest from loading.
    EXPECT_EQ(warned, (std::vector<std::string>{"строка 1 — не строка журнала, пропущена"}));
    int steps = 0;
    while (noisy.next()) ++steps;
    // The two reads and the header line of the sample trace.
    EXPECT_EQ(steps, 3);
    // No case wrote this name, so the file isn't there.
    EXPECT_EQ(ReplayFile(folder.file("missing.txt"), {}).error(),
              "Файл «" + folder.file("missing.txt") + "» не найден");
    EXPECT_EQ(ReplayFile(folder.path().string(), {}).error(),
              "«" + folder.path().string() + "» — папка, а не файл журнала");
}

}  // namespace
}  // namespace taxi::sim
