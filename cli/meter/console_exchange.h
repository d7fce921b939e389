// The console host of the exchange engine and the link-test cycle: what the exchange window
// and the link-test window give them, filled for a terminal. The same engine runs the same
// steps on the same 55 ms ticks; only the caption, the bar and the messages go elsewhere.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/common/tick_timer.h"
#include "cli/common/core_records.h"
#include "link/exchange_engine.h"

namespace taxi::cli {

// What the terminal (or a test) gives the host.
struct ConsoleIo {
    TickTimer::TimeSource time = TickTimer::steadyTime();
    std::function<bool()> cancelRequested;  // Ctrl+C or another cancelling signal: checked before every tick
    std::function<void(int ms)> pause;      // the engine's short pauses
    // The caption with the attempts left, and the bar's position 0..100; empty when no bar
    // is shown (standard error no terminal, or --quiet).
    std::function<void(const std::string& caption, int position)> showProgress;
    std::function<void()> clearProgress;
    std::function<void(const std::string& text)> showMessage;  // an ending's message box
};

// Runs one operation on records from its first state to its ending: prepareExchange, the
// window's opening and then one engine tick per 55 ms. Ctrl+C or another cancelling signal
// ends it as the Cancel button; a port that does not open ends it at once, with no port
// dialog to offer.
ExchangeResult runConsoleExchange(ExchangeOperation operation, CoreRecords& records, const ConsoleIo& io);

struct LinkTestEnd {
    bool portRefused = false;
    std::string portFailure;  // why the port did not open
    bool cancelled = false;
    std::vector<bool> verdicts;  // per cycle: the meter answered
};

// Runs the link test until it has judged cycles replies, then ends it as Cancel would.
// onVerdict is told each verdict as the indicator would show it.
LinkTestEnd runConsoleLinkTest(int cycles, CoreRecords& records, const ConsoleIo& io,
                               const std::function<void(int cycle, bool found)>& onVerdict);

}  // namespace taxi::cli
