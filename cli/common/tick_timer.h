// The 55 ms ticks of the exchange and the link test on a steady clock. Each deadline is the
// one before plus the period, so the sleeps never add up to drift. A tick that comes late
// (a step that blocked past the next deadline) runs at once and the ticks go on a period
// after it, as the window program's precise timer does; no burst of ticks catches up.
#pragma once

#include <chrono>
#include <functional>

namespace taxi::cli {

class TickTimer {
public:
    using Clock = std::chrono::steady_clock;

    // Where time comes from: the steady clock and a real sleep, or a test's own clock.
    struct TimeSource {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleepUntil;
    };

    static TimeSource steadyTime();

    explicit TickTimer(TimeSource time, Clock::duration period);

    void start();  // the first tick one period from now
    void stop();
    bool running() const { return running_; }

    // Sleeps until the next tick is due and sets the deadline of the one after it.
    void waitForTick();

private:
    TimeSource time_;
    Clock::duration period_;
    Clock::time_point next_{};
    bool running_ = false;
};

}  // namespace taxi::cli
