// The trace's judge and the exchange engine agree: each exchange the engine runs against a
// scripted meter, traced as the program traces its line, is told by the timeline as ending the
// way the engine ended it, as one exchange, every request counted.
#include <gtest/gtest.h>

#include "link/line_trace.h"
#include "tests/link/engine_fixture.h"
#include "tests/support/working_folder.h"
#include "trace/trace_timeline.h"

namespace taxi::test {
namespace {

constexpr long long START_MS = 1797920280000;  // 2026-12-22T06:18:00.000Z

// Every request but one answered well, and that one as given, each time it is asked.
MeterScript answering(std::uint8_t command, Bytes answer) { return except(command, std::move(answer)); }

Bytes cutReadReply()
{
    const Bytes whole = readReplyFixture();
    return withChecksum(Bytes(whole.begin(), whole.begin() + 249));
}

struct Agreement {
    std::string name;
    ExchangeOperation operation;
    MeterScript meter;
    ExchangeEnding ending;  // the engine's, which the judge must tell
};

void PrintTo(const Agreement& agreement, std::ostream* out) { *out << agreement.name; }

using Op = ExchangeOperation;
using End = ExchangeEnding;

std::vector<Agreement> agreements()
{
    const Bytes refusal = replyWithCode(ReplyCode::INVALID_DATA);
    const Bytes shiftOpen = replyWithCode(ReplyCode::SHIFT_OPEN);
    // Eight misses of every request before its answer: a write counts them for each request, and
    // so ends well; counted over the exchange they would have ended it with no answer.
    const MeterScript eightMissesEach = [](std::uint8_t command, int nth) {
        return nth < 8 ? silence() : goodAnswer(command);
    };
    return {
        {"read", Op::READ, goodMeter(), End::SUCCESS},
        {"read_no_meter", Op::READ, noMeter(), End::NO_ANSWER},
        {"read_cut_block", Op::READ, answering(READ_SETTINGS, cutReadReply()), End::NO_ANSWER},
        {"read_other_code", Op::READ, answering(READ_SETTINGS, refusal), End::WRONG_PASSWORD},
        {"read_shift_open", Op::READ, answering(READ_SETTINGS, shiftOpen), End::SHIFT_OPEN},
        {"write", Op::WRITE, goodMeter(), End::SUCCESS},
        {"write_eight_misses_each", Op::WRITE, eightMissesEach, End::SUCCESS},
        {"write_tariff_1_silent", Op::WRITE, answering(WRITE_TARIFF_1, silence()), End::TARIFFS_NOT_TAKEN},
        {"write_line_3_silent", Op::WRITE, answering(WRITE_HEADER_LINE_1 + 2, silence()), End::NO_ANSWER},
        {"write_tariff_4_refused", Op::WRITE, answering(WRITE_TARIFF_4, refusal), End::REFUSED},
        {"write_shift_open", Op::WRITE, answering(WRITE_HEADER_LINE_1, shiftOpen), End::SHIFT_OPEN},
        {"clock", Op::DATE_TIME, goodMeter(), End::SUCCESS},
        {"clock_time_missed_five_times", Op::DATE_TIME, except(SET_TIME, silence(), 5), End::SUCCESS},
        {"clock_no_meter", Op::DATE_TIME, noMeter(), End::NO_ANSWER},
        {"clock_time_refused", Op::DATE_TIME, answering(SET_TIME, refusal), End::BAD_DATA},
        {"clock_date_taken_for_time", Op::DATE_TIME, answering(SET_DATE, replyWithCode(TIME_ACCEPTED)),
         End::UNEXPECTED_ANSWER},
        {"taximeter_password", Op::PASSWORD_TAXIMETER, goodMeter(), End::SUCCESS},
        {"taximeter_password_shift_open", Op::PASSWORD_TAXIMETER, answering(SET_TAXIMETER_PASSWORD, shiftOpen),
         End::SHIFT_OPEN},
        {"shift_password_refused", Op::PASSWORD_SHIFT, answering(SET_SHIFT_PASSWORD, refusal), End::REFUSED},
        {"admin_password_no_meter", Op::PASSWORD_ADMIN, noMeter(), End::NO_ANSWER},
    };
}

class JudgeAgreesWithEngine : public EngineTest, public ::testing::WithParamInterface<Agreement> {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The line's moments as the window's timer and the collection's pauses make them.
        serialLine.backend = tracedBackend(
            line.backend(), {fsPath(tracePath), [this] { return START_MS + tickCount * EXCHANGE_TICK_MS + line.clockMs; }});
    }

    TemporaryFolder folder;
    std::string tracePath = folder.file("trace.txt");
};

TEST_P(JudgeAgreesWithEngine, TheTraceEndsAsTheEngineEnded)
{
    const Agreement& a = GetParam();
    script = a.meter;
    runExchange(a.operation, 5000);
    ASSERT_TRUE(rec.ended());
    ASSERT_EQ(exchange.result.ending, a.ending) << "the case runs the ending it names";
    closePort(serialLine);

    const TraceReading reading = readTrace(folder.read("trace.txt"));
    EXPECT_TRUE(reading.skippedLines.empty());
    const Timeline t = traceTimeline(reading.events);
    ASSERT_EQ(t.summary.endingCount, 1) << "one exchange";
    EXPECT_EQ(t.summary.endings.front().ending, a.ending);
    EXPECT_EQ(t.summary.requests, static_cast<int>(line.writes.size()));
    EXPECT_EQ(t.summary.cancelled, 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, JudgeAgreesWithEngine, ::testing::ValuesIn(agreements()),
                         [](const ::testing::TestParamInfo<Agreement>& info) { return info.param.name; });

}  // namespace
}  // namespace taxi::test
