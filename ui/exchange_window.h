// The exchange window: caption with the attempts left, a progress bar and Cancel,
// driven by the exchange engine on a 55 ms timer.
#pragma once

#include <functional>

#include "link/exchange_engine.h"

class QWidget;

namespace taxi {

// The window's own control besides Cancel.
enum class ExchangeWindowControl : int {
    PROGRESS_BAR = 1015,
};

// Runs the operation whose first state stands in exchange, on records, modally over owner, and
// returns how it ended. The window itself ends with -1 on success and 0 otherwise.
ExchangeResult runExchangeWindow(QWidget* owner, Exchange& exchange, const MeterRecords& records);

// Tests and the timing benchmark only: a shorter tick for long exchanges (0 restores 55 ms),
// and an observer called at the start of every tick.
void setExchangeTickPeriodForTest(int ms);
void setExchangeTickObserverForTest(std::function<void()> observer);

}  // namespace taxi
