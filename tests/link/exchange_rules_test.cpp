// The rules around the state tables: the port that does not open, ticks that arrive
// inside a step or after the ending, Cancel, and a fresh start after an exchange.
#include "tests/link/engine_fixture.h"

namespace taxi::test {
namespace {

// The real window keeps receiving timer ticks while the port message and the port dialog
// run their own loops; here both deliver ticks from inside.
class PortFailsAtFirstStep : public EngineTest {
protected:
    void SetUp() override
    {
        // The base SetUp installs the meter callback and the clock values, so it runs first; the
        // lines after it only add a busy port and the nested ticks.
        EngineTest::SetUp();
        line.busyDevices = {line.devices[0]};  // port 1
        rec.insideErrorBox = [this] { nestedTicks(); };
        rec.insidePortDialog = [this] { nestedTicks(); };
    }

    // Calls exchangeTick directly instead of ticks(), so tickCount and rec.tick stand still. The
    // tests below can therefore still expect tick 1 or 14, although five extra ticks arrive inside
    // each message and each dialog.
    void nestedTicks()
    {
        for (int i = 0; i < 5; ++i) exchangeTick(exchange, records, host);
    }
};

TEST_F(PortFailsAtFirstStep, GivingUpEndsWithZeroAndNoFurtherMessage)
{
    // An answer of 0 chooses no port, and the exchange ends with result 0 within that same first
    // tick.
    rec.portDialogAnswers = {0};
    runExchange(ExchangeOperation::READ);

    EXPECT_EQ(rec.errors, std::vector<ErrorBox>{PORT_FAILS}) << "shown once, not repeated by nested ticks";
    EXPECT_EQ(rec.portDialogRuns, 1);
    EXPECT_EQ(rec.endResults, std::vector<int>{0});
    EXPECT_EQ(rec.endTick, 1);
    EXPECT_TRUE(line.writes.empty());
    EXPECT_FALSE(line.openDevice);
    EXPECT_EQ(exchange.exchangeState, 257) << "no step was taken";
}

TEST_F(PortFailsAtFirstStep, ChosenPortContinuesTheSameStep)
{
    // Port 2 is tried at once, inside tick 1, so the read still ends on tick 14. Port n is
    // line.devices[n - 1], hence devices[1] below.
    rec.portDialogAnswers = {2};
    runExchange(ExchangeOperation::READ);

    EXPECT_EQ(rec.errors, std::vector<ErrorBox>{PORT_FAILS});
    EXPECT_EQ(rec.portDialogRuns, 1);
    ASSERT_EQ(line.writes.size(), 1u);
    EXPECT_EQ(line.writes[0].device, line.devices[1]);
    EXPECT_EQ(line.writes[0].command(), CommandCode::READ_SETTINGS);
    EXPECT_EQ(rec.endResults, std::vector<int>{-1});
    EXPECT_EQ(rec.endTick, 14) << "the send went out on the first tick, as with a port that opened";
    EXPECT_EQ(portNumber, 2);
}

TEST_F(PortFailsAtFirstStep, ChosenPortThatAlsoFailsAsksAgain)
{
    line.busyDevices.insert(line.devices[2]);  // port 3
    // Port 3 is busy as well, so the first answer brings a second message and a second dialog,
    // where 0 gives up.
    rec.portDialogAnswers = {3, 0};
    runExchange(ExchangeOperation::WRITE);

    EXPECT_EQ(rec.errors, (std::vector<ErrorBox>{PORT_FAILS, PORT_FAILS}));
    EXPECT_EQ(rec.portDialogRuns, 2);
    EXPECT_EQ(rec.endResults, std::vector<int>{0});
    EXPECT_TRUE(line.writes.empty());
}

TEST_F(EngineTest, TicksAfterTheEndingDoNothing)
{
    script = noMeter();
    prepareExchange(exchange, ExchangeOperation::READ);
    openExchange(exchange, host);
    // The first attempt is judged on tick 14 and each miss adds 24, so the tenth miss falls on 14
    // + 9 * 24 = 230. runExchange would deliver late ticks before the values below are saved.
    ticks(230);
    ASSERT_EQ(rec.endTick, 230);
    const auto writes = line.writes.size();
    const auto captions = rec.captions.size();
    const int state = exchange.exchangeState;

    ticks(50);  // a real timer may deliver one more, queued before the window closed

    EXPECT_EQ(line.writes.size(), writes);
    EXPECT_EQ(rec.captions.size(), captions);
    EXPECT_EQ(rec.endResults.size(), 1u);
    EXPECT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(exchange.exchangeState, state) << "the last values stay after the ending";
    EXPECT_EQ(exchange.failCount, 10);
}

// Cancel on any tick of any operation: result 0, the port closed, no message, and nothing
// sent after it; requests already answered stay sent.
TEST_F(EngineTest, CancelAtAnyTick)
{
    const struct {
        ExchangeOperation operation;
        int successTick;
    } operations[] = {
        {ExchangeOperation::READ, 14},
        {ExchangeOperation::PASSWORD_SHIFT, 14},
        {ExchangeOperation::WRITE, 140},
        {ExchangeOperation::DATE_TIME, 39},
    };
    for (const auto& op : operations) {
        for (int cancelAfter = 0; cancelAfter < op.successTick; ++cancelAfter) {
            SCOPED_TRACE(testing::Message()
                         << "operation " << static_cast<int>(op.operation) << ", cancel after tick " << cancelAfter);
            closePort(serialLine);
            line.forgetHistory();
            rec = RecordingHost{};
            tickCount = 0;

            prepareExchange(exchange, op.operation);
            openExchange(exchange, host);
            ticks(cancelAfter);
            const auto sentBefore = line.writes.size();
            cancelExchange(exchange, records, host);
            ticks(200);

            EXPECT_EQ(rec.endResults, std::vector<int>{0});
            EXPECT_TRUE(rec.errors.empty());
            EXPECT_TRUE(rec.pauses.empty());
            EXPECT_EQ(rec.timerStops, 1);
            EXPECT_FALSE(line.openDevice);
            EXPECT_EQ(line.writes.size(), sentBefore);
        }
    }
}

// Cancel during a write: the lines acknowledged are taken; the request sent whose reply has not
// been collected yet is named apart, since the meter may already hold it; a request answered (or
// missed) and not yet followed by the next one is no request on its way.
TEST_F(EngineTest, CancelNamesTheRequestOnItsWayAsUnconfirmed)
{
    const struct {
        const char* when;
        int cancelAfter;
        std::vector<int> written;
        std::vector<int> unconfirmed;
    } cases[] = {
        {"header line 1 on its way", 5, {}, {1}},
        {"tariff 1 on its way", 55, {1, 2, 3, 4, 5}, {6, 15, 17}},
        {"tariff 1 acknowledged, tariff 2 not yet sent", 60, {1, 2, 3, 4, 5, 6, 15, 17}, {}},
        {"tariff 2 on its way: its pulses were taken with tariff 1", 65, {1, 2, 3, 4, 5, 6, 15, 17}, {7, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        closePort(serialLine);
        rec = RecordingHost{};
        tickCount = 0;
        prepareExchange(exchange, ExchangeOperation::WRITE);
        openExchange(exchange, host);
        ticks(c.cancelAfter);
        cancelExchange(exchange, records, host);

        EXPECT_EQ(exchange.result.ending, ExchangeEnding::CANCELLED);
        EXPECT_EQ(exchange.result.writtenLines, c.written);
        EXPECT_EQ(exchange.result.unconfirmedLines, c.unconfirmed);
        EXPECT_TRUE(rec.errors.empty()) << "the command tells a cancelled write, not the engine";
    }
}

// A line trace learns which exchange a request belongs to from operationSending: every request
// an operation sends, its retries among them, must name that operation, and no other request any.
TEST_F(EngineTest, EveryRequestNamesTheOperationThatSendsIt)
{
    std::map<std::uint8_t, ExchangeOperation> sentBy;
    for (const MeterCommandRow& row : METER_COMMANDS) {
        if (row.operation == ExchangeOperation::NONE) continue;
        SCOPED_TRACE("operation " + std::to_string(static_cast<int>(row.operation)));
        script = [](std::uint8_t command, int nth) { return nth == 0 ? silence() : goodAnswer(command); };
        asked.clear();
        line.forgetHistory();
        rec = RecordingHost{};
        tickCount = 0;
        runExchange(row.operation);
        ASSERT_EQ(exchange.result.ending, ExchangeEnding::SUCCESS);
        for (const std::uint8_t command : sentCommands()) {
            EXPECT_EQ(operationSending(command), row.operation) << static_cast<int>(command);
            sentBy.emplace(command, row.operation);
        }
    }
    for (int code = 0; code <= 0xFF; ++code) {
        const auto command = static_cast<std::uint8_t>(code);
        if (!sentBy.contains(command)) {
            EXPECT_EQ(operationSending(command), std::nullopt) << code;
        }
    }
}

TEST_F(EngineTest, NextExchangeStartsAfresh)
{
    script = except(0x67, silence());
    runExchange(ExchangeOperation::WRITE);
    ASSERT_EQ(exchange.result.ending, ExchangeEnding::TARIFFS_NOT_TAKEN);

    script = noMeter();
    rec = RecordingHost{};
    tickCount = 0;
    runExchange(ExchangeOperation::READ);
    ASSERT_EQ(rec.errors, std::vector<ErrorBox>{NO_ANSWER});
    EXPECT_EQ(exchange.result.ending, ExchangeEnding::NO_ANSWER);
    EXPECT_TRUE(exchange.result.writtenLines.empty()) << "the write's lines are not the read's";

    rec = RecordingHost{};
    tickCount = 0;
    // The failed read left its misses counted, so preparing must clear them for the caption to
    // show 10 again. No tick is delivered: the caption and the position come from the opening
    // alone.
    prepareExchange(exchange, ExchangeOperation::READ);
    openExchange(exchange, host);
    EXPECT_EQ(rec.captions, std::vector<std::string>{captionFor(10)});
    EXPECT_EQ(rec.positions, std::vector<int>{66});
    EXPECT_EQ(exchange.delayTicks, 0);
    EXPECT_EQ(exchange.failCount, 0);
}

// Two exchanges at once, each on its own line with its own records, their ticks interleaved, as
// a fleet's meters would run: each sends only its own requests to its own meter and ends as it
// would alone, on the tick it would alone.
TEST(TwoExchanges, RunSideBySideOnTheirOwnLines)
{
    struct Meter {
        OwnRecords own;
        MemoryLine line;
        Exchange exchange;
        RecordingHost rec;
        WindowHost host;
    };
    Meter reading;
    Meter writing;
    for (Meter* m : {&reading, &writing}) {
        m->line.meter = [](const Bytes& frame) { return goodAnswer(frame[1]); };
        m->own.serialLine = m->line.serialLine();
        m->rec = recordingInto(m->own.portNumber);
        m->host = m->rec.host();
    }
    writing.line.devices = {"/dev/ttyUSB7"};
    prepareExchange(reading.exchange, ExchangeOperation::READ);
    prepareExchange(writing.exchange, ExchangeOperation::WRITE);
    openExchange(reading.exchange, reading.host);
    openExchange(writing.exchange, writing.host);
    for (int tick = 1; tick <= 150; ++tick)
        for (Meter* m : {&writing, &reading}) {
            m->rec.tick = tick;
            exchangeTick(m->exchange, m->own.records, m->host);
        }

    EXPECT_EQ(reading.exchange.result.ending, ExchangeEnding::SUCCESS);
    EXPECT_EQ(reading.rec.endTick, 14);
    ASSERT_EQ(reading.line.writes.size(), 1u);
    EXPECT_EQ(reading.line.writes[0].command(), CommandCode::READ_SETTINGS);
    EXPECT_EQ(reading.line.writes[0].device, reading.line.devices[0]);
    const Bytes block = readReplyFixture();
    EXPECT_EQ(Bytes(reading.own.reply.buffer.begin(), reading.own.reply.buffer.begin() + reading.own.reply.count),
              block);

    EXPECT_EQ(writing.exchange.result.ending, ExchangeEnding::SUCCESS);
    EXPECT_EQ(writing.rec.endTick, 140);
    std::vector<std::uint8_t> sent;
    for (const WrittenFrame& w : writing.line.writes) {
        sent.push_back(w.command());
        EXPECT_EQ(w.device, "/dev/ttyUSB7");
    }
    EXPECT_EQ(sent, writeCommands());
    for (const Meter* m : {&reading, &writing}) EXPECT_FALSE(m->line.openDevice);
}

}  // namespace
}  // namespace taxi::test
