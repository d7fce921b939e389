// The state machine that runs one operation with the meter, one step per 55 ms tick:
// open the port, send one request, or collect and judge one reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/exchange_ending.h"
#include "link/meter_command_table.h"
#include "link/meter_records.h"
#include "link/window_host.h"

namespace taxi {

inline constexpr int EXCHANGE_TICK_MS = 55;
// Missed replies an exchange allows (a write: each of its requests); the last one ends it.
inline constexpr int EXCHANGE_MISSES_ALLOWED = 10;
inline constexpr int WRITE_COMPLETED_STATE = 1;

// The state of one exchange, from the meter command's first step to the window's ending.
struct Exchange {
    int exchangeState = 0;  // operation * 256 + step
    int progressStep = 0;
    int delayTicks = 0;
    int failCount = 0;
    // A write: its requests the meter acknowledged so far, in the order they go out.
    int requestsTaken = 0;
    // A request has gone out and its reply has not been collected yet.
    bool requestInFlight = false;
    // The last request did not go out (the system refused the write), and why.
    bool requestNotSent = false;
    std::string sendFailure;
    // How the last miss failed.
    ReplyFault lastMiss = ReplyFault::NONE;
    // How the exchange ended, set at its ending.
    ExchangeResult result;
    // The exchange window is live between its opening and its ending. A real timer may still
    // deliver a tick queued before the window closed; that tick must not take another step.
    bool running = false;
    // While a step runs, the only ticks that can arrive are those delivered inside its nested
    // modal loops (the port message and the port dialog). They must not start a second step.
    bool stepInProgress = false;
};

// The meter command's first step: exchangeState = the operation's first state, progressStep = its value.
void prepareExchange(Exchange& exchange, ExchangeOperation operation);

// Opening the exchange window: failCount = 0, first caption and position, timer started.
// The exchange's result is then in exchange.result once the window has ended.
void openExchange(Exchange& exchange, const WindowHost& window);

// One tick of the window's timer.
void exchangeTick(Exchange& exchange, const MeterRecords& records, const WindowHost& window);

// The Cancel button or Esc: the port of records' line closed, the window ended.
void cancelExchange(Exchange& exchange, const MeterRecords& records, const WindowHost& window);

// How an exchange of operation ends after the meter's answer to request (its code) or after a
// miss (no code), misses counting the misses so far, this one included; nothing while it goes
// on. The engine ends its exchanges by it, and a line trace's timeline tells them by it.
std::optional<ExchangeEnding> endingAfter(ExchangeOperation operation, std::uint8_t request,
                                          std::optional<std::uint8_t> code, int misses);

// Ticks from the step that sends request in operation to the step that judges its answer; a
// line trace's timeline tells by it an answer that was awaited from one that was judged missing.
int ticksToJudgement(ExchangeOperation operation, std::uint8_t request);

// The operation whose steps send request: the read's request, a write's header line or tariff,
// the date or the time, a command's single request; nothing for a request no operation sends.
// The link test sends the read's request too, in a cycle of its own, which a line trace's
// timeline tells apart by how its requests follow one another in one opening of the port.
std::optional<ExchangeOperation> operationSending(std::uint8_t request);

// Opens portNumber on the line, or shows the port message and the port dialog until a port opens
// (1) or the operator gives up (0, the window already ended with 0; failure then says why the
// last port tried did not open).
int openPortOrAsk(SerialLine& line, const int& portNumber, const WindowHost& window, std::string& failure);

}  // namespace taxi
