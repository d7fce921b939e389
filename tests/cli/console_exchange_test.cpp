// The console host runs the engine on the window's ticks: every frame in the tick the
// engine's rules give it, counted on a clock the test moves, against the in-memory line.
#include <gtest/gtest.h>

#include "cli/meter/console_exchange.h"
#include "cli/common/core_records.h"
#include "tests/support/fixtures.h"
#include "tests/support/memory_line.h"

namespace taxi::cli {
namespace {

using namespace std::chrono_literals;
using Clock = TickTimer::Clock;

// Runs a whole exchange or link test against an in-memory line, on a clock that the host's own
// waits move forward, so a test can compare exact milliseconds. SetUp ties the parts together: the
// core records hold the line, and the line's meter notes the time of each request before answering
// it. io() hands the host that same clock, the cancel switch and the message list. A tick is 55
// ms, so tick n stands at n * 55. A test changes this shared state before the run and reads it
// afterwards.
class ConsoleExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        core.portNumber = 1;
        core.accessPassword = {7, 3};
        core.line = line_.serialLine();
        line_.meter = [this](const test::Bytes& frame) {
            writtenAtMs_.push_back(ms());
            return frame[1] == CommandCode::READ_SETTINGS ? test::readReplyFixture() : test::replyWithCode(0x91);
        };
    }

    long long ms() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count();
    }

    ConsoleIo io()
    {
        ConsoleIo io;
        // The wait jumps straight to the moment asked for; max keeps the clock from going
        // backwards when a pause has already passed that moment.
        io.time = {[this] { return now_; }, [this](Clock::time_point until) { now_ = std::max(now_, until); }};
        io.pause = [this](int pauseMs) { now_ += std::chrono::milliseconds(pauseMs); };
        // A negative moment keeps the cancel off; otherwise the answer stays true from that moment
        // on, however late the host asks.
        io.cancelRequested = [this] { return cancelAtMs_ >= 0 && ms() >= cancelAtMs_; };
        io.showMessage = [this](const std::string& text) { messages_.push_back(text); };
        return io;
    }

    test::MemoryLine line_;
    Clock::time_point now_{};
    long long cancelAtMs_ = -1;
    std::vector<long long> writtenAtMs_;
    std::vector<std::string> messages_;
    CoreRecords core;
};

TEST_F(ConsoleExchange, WriteSendsARequestEveryTenTicksAndEndsOnTick140)
{
    core.block = DeviceData{};
    ConsoleIo withBar = io();
    std::vector<int> positions;
    std::string caption;
    withBar.showProgress = [&](const std::string& text, int position) {
        caption = text;
        // Only changes of position are kept, so a bar redrawn at the same place adds nothing to
        // the list.
        if (positions.empty() || positions.back() != position) positions.push_back(position);
    };
    const ExchangeResult end = runConsoleExchange(ExchangeOperation::WRITE, core, withBar);
    EXPECT_EQ(end.ending, ExchangeEnding::SUCCESS);
    ASSERT_EQ(writtenAtMs_.size(), 14u);
    // The requests are ten ticks apart: k = 0 goes out at 55 ms and k = 13 on tick 131, at 7205
    // ms.
    for (std::size_t k = 0; k < writtenAtMs_.size(); ++k) EXPECT_EQ(writtenAtMs_[k], 55 * (1 + 10 * long(k))) << k;
    EXPECT_EQ(ms(), 140 * 55 + 50) << "the success ending on tick 140, then the bar full for 50 ms";
    EXPECT_EQ(positions.front(), 6);
    EXPECT_EQ(positions.back(), 100);
    EXPECT_EQ(caption, "Идет обмен... (10)");
    EXPECT_FALSE(line_.openDevice);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ConsoleExchange, ReadEndsOnTick14AndNoAnswerOnTick230)
{
    ExchangeResult end = runConsoleExchange(ExchangeOperation::READ, core, io());
    EXPECT_EQ(end.ending, ExchangeEnding::SUCCESS);
    EXPECT_EQ(writtenAtMs_, std::vector<long long>{55});
    EXPECT_EQ(ms(), 14 * 55) << "no bar to keep full, so no pause after the ending";

    // Replacing the meter also drops the fixture's time keeping, so this one must note the time
    // itself before it answers with nothing.
    line_.meter = [this](const test::Bytes&) {
        writtenAtMs_.push_back(ms());
        return test::Bytes{};
    };
    writtenAtMs_.clear();
    // The clock goes back to zero, or the second run would be counted from the 770 ms where the
    // first one ended.
    now_ = {};
    end = runConsoleExchange(ExchangeOperation::READ, core, io());
    EXPECT_EQ(end.ending, ExchangeEnding::NO_ANSWER);
    EXPECT_EQ(writtenAtMs_.size(), 10u);
    EXPECT_EQ(ms(), 230 * 55);
    // The list is not cleared between the two runs, so this also shows that the successful read
    // said nothing.
    EXPECT_EQ(messages_, std::vector<std::string>{"Нет ответа от таксометра"});
}

TEST_F(ConsoleExchange, CtrlCCancelsAtTheNextTickAsTheCancelButtonAndClosesThePort)
{
    core.block = DeviceData{};
    // 2000 ms falls between tick 36 (1980 ms) and tick 37 (2035 ms), so the run ends on 37, before
    // a fifth request could go out on tick 41.
    cancelAtMs_ = 2000;
    const ExchangeResult end = runConsoleExchange(ExchangeOperation::WRITE, core, io());
    EXPECT_EQ(end.ending, ExchangeEnding::CANCELLED);
    EXPECT_EQ(end.writtenLines, (std::vector<int>{1, 2, 3})) << "the lines acknowledged before Ctrl+C";
    EXPECT_EQ(writtenAtMs_.size(), 4u) << "ticks 1, 11, 21 and 31 came before 2 s";
    EXPECT_EQ(ms(), 37 * 55);
    EXPECT_FALSE(line_.openDevice);
    EXPECT_EQ(line_.events.back(), "close");
    EXPECT_TRUE(messages_.empty()) << "Cancel shows nothing";
}

TEST_F(ConsoleExchange, APortThatDoesNotOpenIsSaidAndSendsNothing)
{
    line_.busyDevices = {line_.devices[0]};
    const ExchangeResult end = runConsoleExchange(ExchangeOperation::READ, core, io());
    EXPECT_EQ(end.ending, ExchangeEnding::PORT_REFUSED);
    EXPECT_EQ(end.portFailure, "занят другой программой") << "the reason comes with the open";
    EXPECT_EQ(messages_, std::vector<std::string>{"Порт не открывается :-("});
    EXPECT_TRUE(line_.writes.empty());
}

TEST_F(ConsoleExchange, LinkTestJudgesOnTicks22_99_176ThenEndsAsCancel)
{
    std::vector<long long> verdictAtMs;
    const LinkTestEnd end = runConsoleLinkTest(3, core, io(), [&](int, bool found) {
        EXPECT_TRUE(found);
        verdictAtMs.push_back(ms());
    });
    EXPECT_EQ(end.verdicts, (std::vector<bool>{true, true, true}));
    // Verdicts are 77 ticks apart, at 1210, 5445 and 9680 ms. The 20 ms pause after the first
    // brings the clock to 1230, yet the operator's next request goes out at 4290, not at 4310.
    EXPECT_EQ(verdictAtMs, (std::vector<long long>{22 * 55, 99 * 55, 176 * 55}));
    // The operator's request every 77 ticks, the substitute 20 ms after each verdict; the
    // pauses inside a tick do not shift the ticks.
    EXPECT_EQ(writtenAtMs_, (std::vector<long long>{55, 22 * 55 + 20, 78 * 55, 99 * 55 + 20, 155 * 55, 176 * 55 + 20}));
    EXPECT_FALSE(line_.openDevice);
}

}  // namespace
}  // namespace taxi::cli
