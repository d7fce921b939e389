// The link test's 77-tick cycle against the in-memory line.
#include "link/link_test.h"
#include "tests/link/engine_fixture.h"

namespace taxi::test {
namespace {

// Reads the password field back from a sent frame: four bytes, highest first, then the digit
// count. 847 with one digit is 00 00 03 4F 01, as 3 * 256 + 79 = 847. The frame must hold at least
// seven bytes.
AccessPassword passwordOf(const WrittenFrame& frame)
{
    const auto& b = frame.bytes;
    return {static_cast<std::uint32_t>(b[2] << 24 | b[3] << 16 | b[4] << 8 | b[5]), b[6]};
}

class LinkTestCycle : public EngineTest {
protected:
    // Delivers ticks up to and including tick `last`, noting meterFound after each.
    void tickUntil(int last)
    {
        // tickCount runs on between calls, so a target already reached delivers nothing. One entry
        // is added per tick, which keeps found[t] matched to tick t only if found and tickCount
        // are reset together.
        while (tickCount < last) {
            rec.tick = ++tickCount;
            linkTestTick(linkTest, records, host);
            found.push_back(linkTest.meterFound);
        }
    }

    std::vector<int> found{0};  // found[t] is meterFound after tick t; 0 at the opening
};

TEST_F(LinkTestCycle, MeterThatAnswersTurnsGreenOnTick22AndStays)
{
    ASSERT_TRUE(openLinkTest(linkTest, records, host));
    EXPECT_EQ(rec.timerStarts, 1);
    EXPECT_EQ(line.openCount, 1);

    tickUntil(21);
    EXPECT_EQ(found[21], 0);
    EXPECT_EQ(rec.redraws, 0);
    EXPECT_EQ(rec.statusTexts, std::vector<std::string>{"Пробуем..."});

    tickUntil(22);
    EXPECT_EQ(found[22], 1);
    EXPECT_EQ(rec.redraws, 1);
    EXPECT_EQ(rec.statusTexts, (std::vector<std::string>{"Пробуем...", "", "Пищим..."}));
    EXPECT_EQ(rec.pauses, std::vector<int>{20});

    // Verdicts come on ticks 22, 99, 176 and 253, so this run ends right on the fourth and there
    // are four redraws, although the indicator was green from the first one on.
    tickUntil(3 * 77 + 22);
    for (int t = 22; t <= 3 * 77 + 22; ++t) EXPECT_EQ(found[t], 1) << "tick " << t;
    EXPECT_EQ(rec.redraws, 4);
    EXPECT_TRUE(rec.endResults.empty());
}

// Requests go out on ticks 1 and 22 of every 77; every second one carries 847/1, and the
// operator's password stays as typed.
TEST_F(LinkTestCycle, TwoRequestsEvery77TicksTheSecondWithTheSubstitute)
{
    script = noMeter();
    ASSERT_TRUE(openLinkTest(linkTest, records, host));

    std::vector<int> sendTicks;
    // Ticks are delivered one at a time so that a grown write log can be pinned to its tick. Four
    // cycles are 308 ticks, with requests on ticks 1 + 77k and 22 + 77k.
    while (tickCount < 4 * 77) {
        const auto before = line.writes.size();
        tickUntil(tickCount + 1);
        if (line.writes.size() != before) sendTicks.push_back(tickCount);
    }

    EXPECT_EQ(sendTicks, (std::vector<int>{1, 22, 78, 99, 155, 176, 232, 253}));
    for (std::size_t i = 0; i < line.writes.size(); ++i) {
        const WrittenFrame& frame = line.writes[i];
        EXPECT_EQ(frame.bytes.size(), 8u);
        EXPECT_EQ(frame.command(), CommandCode::READ_SETTINGS);
        const AccessPassword sent = passwordOf(frame);
        const AccessPassword expected = i % 2 == 0 ? AccessPassword{4321, 4} : SUBSTITUTE_PASSWORD;
        EXPECT_EQ(sent.value, expected.value) << "request " << i;
        EXPECT_EQ(sent.digitCount, expected.digitCount) << "request " << i;
    }
    EXPECT_EQ(accessPassword.value, 4321u);
    EXPECT_EQ(accessPassword.digitCount, 4);
    for (int t = 0; t <= tickCount; ++t) EXPECT_EQ(found[t], 0) << "tick " << t;
    EXPECT_EQ(rec.redraws, 4) << "each verdict redraws, red or green";
}

TEST_F(LinkTestCycle, VerdictFollowsWhatCollectionAccepts)
{
    const struct {
        const char* what;
        Bytes answer;
        int meterFound;
    } cases[] = {
        {"settings code", replyWithCode(ReplyCode::SETTINGS_FOLLOW), 1},
        {"any other code", replyWithCode(ReplyCode::SHIFT_OPEN), 1},
        {"rejection marker", withChecksum({3, ReplyCode::NOT_A_REPLY}), 0},
        {"damaged checksum", {3, ReplyCode::SETTINGS_FOLLOW, 0x00}, 0},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        closePort(serialLine);
        tickCount = 0;
        found = {0};
        script = [&](std::uint8_t, int) { return c.answer; };
        ASSERT_TRUE(openLinkTest(linkTest, records, host));
        tickUntil(22);
        EXPECT_EQ(linkTest.meterFound, c.meterFound);
    }
    script = noMeter();
}

// Only the substitute request is answered: that answer comes after the verdict and is
// dropped by the next send's clearing, so the indicator stays red.
TEST_F(LinkTestCycle, AnswerAfterTheVerdictIsDiscarded)
{
    // Bytes 2 to 5 reading 00 00 03 4F are 847, the substitute's value.
    line.meter = [](const Bytes& frame) {
        return frame[2] == 0 && frame[3] == 0 && frame[4] == 0x03 && frame[5] == 0x4F ? replyWithCode(0x71) : Bytes{};
    };
    ASSERT_TRUE(openLinkTest(linkTest, records, host));
    tickUntil(3 * 77);
    for (int t = 0; t <= tickCount; ++t) EXPECT_EQ(found[t], 0) << "tick " << t;
}

TEST_F(LinkTestCycle, MeterGoingSilentTurnsRedOnTheNextVerdict)
{
    // The request of tick 78 gets no answer, so the verdict on tick 99 is the first to find
    // nothing; until then the one from tick 22 stands.
    script = [](std::uint8_t command, int nth) { return nth < 2 ? goodAnswer(command) : silence(); };
    ASSERT_TRUE(openLinkTest(linkTest, records, host));
    tickUntil(99);
    EXPECT_EQ(found[98], 1);
    EXPECT_EQ(found[99], 0);
}

TEST_F(LinkTestCycle, CancelWhileVerdictAwaitedJudgesNothing)
{
    ASSERT_TRUE(openLinkTest(linkTest, records, host));
    tickUntil(10);
    cancelLinkTest(linkTest, records, host);
    const auto sent = line.writes.size();
    tickUntil(200);

    EXPECT_EQ(rec.timerStops, 1);
    EXPECT_FALSE(line.openDevice);
    EXPECT_EQ(rec.endResults, std::vector<int>{0});
    EXPECT_EQ(line.writes.size(), sent);
    EXPECT_EQ(linkTest.meterFound, 0);
    EXPECT_EQ(rec.redraws, 0);
}

TEST_F(LinkTestCycle, PortThatDoesNotOpenAndDialogCancelled)
{
    line.busyDevices = {line.devices[0]};
    // The 0 cancels the port dialog, so the opening gives up after one error and one dialog,
    // before any timer or status text.
    rec.portDialogAnswers = {0};

    EXPECT_FALSE(openLinkTest(linkTest, records, host));
    tickUntil(100);  // a stray tick, had the window any timer

    EXPECT_EQ(rec.errors, std::vector<ErrorBox>{PORT_FAILS});
    EXPECT_EQ(rec.portDialogRuns, 1);
    EXPECT_EQ(rec.endResults, std::vector<int>{0});
    EXPECT_EQ(rec.timerStarts, 0);
    EXPECT_TRUE(line.writes.empty());
    EXPECT_TRUE(rec.statusTexts.empty());
}

TEST_F(LinkTestCycle, OpeningResetsTheVerdict)
{
    // Leftovers of an earlier run. With the count back at 0, the next tick is tick 1 of the cycle,
    // which is when the operator's request goes out.
    linkTest.meterFound = 1;
    linkTest.testPhase = 2;
    linkTest.linkTestTicks = 40;
    ASSERT_TRUE(openLinkTest(linkTest, records, host));
    EXPECT_EQ(linkTest.meterFound, 0);
    EXPECT_EQ(linkTest.testPhase, 1);
    EXPECT_EQ(linkTest.linkTestTicks, 0);
    tickUntil(1);
    EXPECT_EQ(line.writes.size(), 1u) << "the first request goes out on the first tick";
}

}  // namespace
}  // namespace taxi::test
