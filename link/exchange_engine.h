// The state machine that runs one operation with the meter, one step per 55 ms tick:
// open the port, send one request, or collect and judge one reply.
#pragma once

#include "link/window_host.h"

namespace taxi {

enum class ExchangeOperation {
    READ = 1,
    PASSWORD_TAXIMETER = 2,
    PASSWORD_SHIFT = 3,
    PASSWORD_ADMIN = 4,
    WRITE = 5,
    DATE_TIME = 6,
};

inline constexpr int EXCHANGE_TICK_MS = 55;
// Missed replies an exchange allows (a write: each of its requests); the last one ends it.
inline constexpr int EXCHANGE_MISSES_ALLOWED = 10;
inline constexpr int WRITE_COMPLETED_STATE = 1;

extern int exchangeState;  // operation * 256 + step
extern int progressStep;
extern int delayTicks;
extern int failCount;

// Set by the write's tariff-1 rule: the write ended as a success on the ninth miss of
// tariff 1, so the header lines were taken but tariffs 2..9 were never sent.
extern bool writeTariffsNotTaken;

// The meter command's first step: exchangeState = the operation's first state, progressStep = its value.
void prepareExchange(ExchangeOperation operation);

// Opening the exchange window: failCount = 0, first caption and position, timer started.
void openExchange(const WindowHost& window);

// One tick of the window's timer.
void exchangeTick(const WindowHost& window);

// The Cancel button or Esc.
void cancelExchange(const WindowHost& window);

void takeStep(int nextState, const WindowHost& window, int delay);
void finishExchange(const WindowHost& window, int result);
void endNoAnswer(const WindowHost& window);
void endShiftOpen(const WindowHost& window);
void endBadData(const WindowHost& window);
void checkWriteReply(const WindowHost& window, int retryState, int nextState);

// Opens portNumber, or shows the port message and the port dialog until a port opens (1)
// or the operator gives up (0, the window already ended with 0).
int openPortOrAsk(const WindowHost& window);

// The exchange-window caption for the current failCount: "Идет обмен... (%d)".
std::string exchangeCaption();

}  // namespace taxi
