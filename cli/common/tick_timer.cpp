/*
 * Paces a loop by one stored deadline: start() sets it before the first waitForTick(), which
 * sleeps and moves it on.
 */
#include "cli/common/tick_timer.h"

#include <thread>

namespace taxi::cli {

TickTimer::TimeSource TickTimer::steadyTime()
{
    return {[] { return Clock::now(); }, [](Clock::time_point until) { std::this_thread::sleep_until(until); }};
}

TickTimer::TickTimer(TimeSource time, Clock::duration period) : time_(std::move(time)), period_(period) {}

void TickTimer::start()
{
    next_ = time_.now() + period_;
    running_ = true;
}

void TickTimer::stop() { running_ = false; }

void TickTimer::waitForTick()
{
    time_.sleepUntil(next_);
    const Clock::time_point woke = time_.now();
    next_ += period_;
    // Period 55, deadline 100, woken at 170: 155 has passed, so the next is 225.
    if (next_ < woke) next_ = woke + period_;
}

}  // namespace taxi::cli
