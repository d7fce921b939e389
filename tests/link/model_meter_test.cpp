// The engine against the simulated meter's model on the in-memory line, tick by tick, with the
// fault switches a real line and a real meter bring.
#include "sim/simulated_meter.h"
#include "tests/link/engine_fixture.h"
#include "tests/support/model_meter.h"

namespace taxi::test {
namespace {

class AgainstTheModel : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        meter.state.taximeterPassword = accessPassword;
        answerWithModel(line, meter);
    }

    sim::SimulatedMeter meter;
};

// The meter's read reply cut to a length, its checksum still right: a reply that holds every
// field before its checksum is a block (183 bytes hold the pulse count; up to 202 tariffs 4 to 9
// read 0; 279 is the whole); any other is missed and asked for again, ten times in all.
TEST_F(AgainstTheModel, ACutReadReplyIsMissedAndAskedForAgain)
{
    const struct {
        std::size_t length;
        bool block;
        bool laterTariffs;
    } cases[] = {
        {150, false, false}, {182, false, false}, {183, true, false},  {202, true, false},
        {203, false, false}, {250, false, false}, {278, false, false}, {279, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        meter.faults.shortRead = c.length;
        line.forgetHistory();
        rec = RecordingHost{};
        tickCount = 0;
        runExchange(ExchangeOperation::READ);

        EXPECT_EQ(exchange.result.ending, c.block ? ExchangeEnding::SUCCESS : ExchangeEnding::NO_ANSWER);
        EXPECT_EQ(line.writes.size(), c.block ? 1u : 10u);
        if (!c.block) continue;
        DeviceData block{};
        decodeReadReplyBlock(reply, block);
        const DeviceData meterBlock = meter.state.block;
        EXPECT_EQ(block.pulsesPerKm, meterBlock.pulsesPerKm);
        EXPECT_EQ(block.switchOnTimes[1], meterBlock.switchOnTimes[1]);
        EXPECT_EQ(block.tariffs[2].ABON, meterBlock.tariffs[2].ABON);
        for (int t = 3; t < TARIFF_COUNT; ++t)
            EXPECT_EQ(block.tariffs[t].MOV, c.laterTariffs ? meterBlock.tariffs[t].MOV : 0) << t + 1;
    }
}

}  // namespace
}  // namespace taxi::test
