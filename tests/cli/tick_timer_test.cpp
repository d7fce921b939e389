// The 55 ms ticks on a clock the test moves: no drift, and a late tick handled as the
// window's precise timer handles it.
#include <gtest/gtest.h>

#include "cli/common/tick_timer.h"

namespace taxi::cli {
namespace {

using namespace std::chrono_literals;
using Clock = TickTimer::Clock;

// A clock that moves only when slept on, oversleeping by a set amount.
struct TestClock {
    Clock::time_point now{};
    Clock::duration oversleep{};
    TickTimer::TimeSource source()
    {
        return {[this] { return now; },
                [this](Clock::time_point until) {
                    if (until > now) now = until + oversleep;
                }};
    }
    long long ms() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    }
};

TEST(TickTimer, DeadlinesStayOnTheGridWhateverEachSleepOversleeps)
{
    TestClock clock;
    clock.oversleep = 3ms;
    TickTimer timer(clock.source(), 55ms);
    timer.start();
    for (int tick = 1; tick <= 1000; ++tick) timer.waitForTick();
    EXPECT_EQ(clock.ms(), 1000 * 55 + 3) << "a drifting sleep would be 3 s late by now";
}

TEST(TickTimer, ALateTickRunsAtOnceAndTheNextComesAPeriodAfterIt)
{
    TestClock clock;
    TickTimer timer(clock.source(), 55ms);
    timer.start();
    timer.waitForTick();
    EXPECT_EQ(clock.ms(), 55);
    clock.now += 175ms;  // a step that blocked for three periods
    timer.waitForTick();
    EXPECT_EQ(clock.ms(), 230) << "the late tick, at once";
    timer.waitForTick();
    EXPECT_EQ(clock.ms(), 285) << "then a period later, no burst";
    clock.now += 20ms;  // a short step stays within its period
    timer.waitForTick();
    EXPECT_EQ(clock.ms(), 340);
}

}  // namespace
}  // namespace taxi::cli
