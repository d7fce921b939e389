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
// returns how it ended. The window itself ends with -1 on success and 0 otherwise. Cancel, Esc and
// a close request (the close box, where the window manager draws one, Alt+F4) all cancel it.
// portChanged, when given, is called after every run of the port dialog of a failed open.
ExchangeResult runExchangeWindow(QWidget* owner, Exchange& exchange, const MeterRecords& records,
                                 std::function<void()> portChanged = {});

// Tests and the timing benchmark only: a shorter tick for long exchanges (0 restores 55 ms),
// and an observer called at the start of every tick.
void setExchangeTickPeriodForTest(int ms);
void setExchangeTickObserverForTest(std::function<void()> observer);

}  // namespace taxi
