#include "link/exchange_engine.h"

#include <cstdio>

#include "link/request_frame.h"
#include "link/serial_port.h"
#include "link/transfer_layouts.h"

namespace taxi {

int exchangeState = 0;
int progressStep = 0;
int delayTicks = 0;
int failCount = 0;
bool writeTariffsNotTaken = false;

namespace {

constexpr int TARIFF_1_MISSES_TAKEN_AS_DONE = 9;
constexpr int SUCCESS_RESULT = -1;
constexpr int SUCCESS_PAUSE_MS = 50;

// Ticks skipped before the next step.
constexpr int READ_WAIT = 12;      // after READ_SETTINGS or a password request
constexpr int WRITE_WAIT = 8;      // after a header line or a tariff
constexpr int CLOCK_WAIT = 15;     // after SET_DATE or SET_TIME
constexpr int DATE_TO_TIME = 5;    // from an accepted date to SET_TIME
constexpr int RETRY_WAIT = 10;     // before a retry in READ, the passwords and DATE_TIME
constexpr int WRITE_RETRY_WAIT = 2;

// Write sequence: steps 1..10 are the five header lines, 11..28 the nine tariffs;
// each request has a send step (odd) and the check step after it.
constexpr int HEADER_LINE_COUNT = 5;
constexpr int WRITE_REQUEST_COUNT = 14;
constexpr int WRITE_FIRST_STATE = 1281;
constexpr int TARIFF_1_SEND_STATE = 1291;
constexpr int TARIFF_1_CHECK_STATE = 1292;
constexpr int TARIFF_9_CHECK_STATE = WRITE_FIRST_STATE + 2 * WRITE_REQUEST_COUNT - 1;  // 1308

// The exchange window is live between its opening and its ending. A real timer may still
// deliver a tick queued before the window closed; that tick must not take another step.
bool exchangeRunning = false;

// While a step runs, the only ticks that can arrive are those delivered inside its nested
// modal loops (the port message and the port dialog). They must not start a second step.
bool stepInProgress = false;

struct StepGuard {
    StepGuard() { stepInProgress = true; }
    ~StepGuard() { stepInProgress = false; }
    StepGuard(const StepGuard&) = delete;
    StepGuard& operator=(const StepGuard&) = delete;
};

int operationOf(int state) { return state >> 8; }
int stepOf(int state) { return state & 0xFF; }
int firstState(ExchangeOperation operation) { return static_cast<int>(operation) * 256 + 1; }

int progressStepOf(ExchangeOperation operation)
{
    switch (operation) {
    case ExchangeOperation::WRITE: return 3;
    case ExchangeOperation::DATE_TIME: return 20;
    default: return 33;
    }
}

std::uint8_t passwordCommand(ExchangeOperation operation)
{
    switch (operation) {
    case ExchangeOperation::PASSWORD_TAXIMETER: return SET_TAXIMETER_PASSWORD;
    case ExchangeOperation::PASSWORD_SHIFT: return SET_SHIFT_PASSWORD;
    default: return SET_ADMIN_PASSWORD;
    }
}

std::uint8_t replyCode() { return reply.buffer[1]; }

void succeed(const WindowHost& window) { finishExchange(window, SUCCESS_RESULT); }

// Every first state opens the port; when the operator gives up, the window has ended.
bool openPortForStep(const WindowHost& window)
{
    if (openPortOrAsk(window)) return true;
    exchangeRunning = false;
    return false;
}

// A reply missed in READ, the password operations or DATE_TIME: the misses count over the
// whole exchange, and the caption of the retry still shows the count before this miss.
void retryAfterMiss(const WindowHost& window, int retryState)
{
    takeStep(retryState, window, RETRY_WAIT);
    ++failCount;
    if (failCount == EXCHANGE_MISSES_ALLOWED) endNoAnswer(window);
}

void stepRead(const WindowHost& window)
{
    if (stepOf(exchangeState) == 1) {
        if (!openPortForStep(window)) return;
        takeStep(exchangeState + 1, window, READ_WAIT);
        sendRequest(READ_SETTINGS, FRAME_HEADER_LENGTH, nullptr, true);
    } else if (stepOf(exchangeState) == 2) {
        // The code of a read reply is judged by the read command, not here.
        if (collectReply()) succeed(window);
        else retryAfterMiss(window, exchangeState - 1);
    }
}

void stepPassword(const WindowHost& window)
{
    const auto operation = static_cast<ExchangeOperation>(operationOf(exchangeState));
    if (stepOf(exchangeState) == 1) {
        if (!openPortForStep(window)) return;
        takeStep(exchangeState + 1, window, READ_WAIT);
        sendNewPassword(passwordCommand(operation));
    } else if (stepOf(exchangeState) == 2) {
        if (!collectReply()) retryAfterMiss(window, exchangeState - 1);
        else if (replyCode() == SHIFT_OPEN) endShiftOpen(window);
        else succeed(window);
    }
}

void sendWriteRequest(int request)
{
    if (request < HEADER_LINE_COUNT) sendHeaderLine(request);
    else sendTariff(request - HEADER_LINE_COUNT);
}

void stepWrite(const WindowHost& window)
{
    const int step = stepOf(exchangeState);
    if (step < 1 || step > 2 * WRITE_REQUEST_COUNT) return;
    if (step % 2 == 1) {
        // Only the first header line opens the port; its retries open it anew.
        if (exchangeState == WRITE_FIRST_STATE && !openPortForStep(window)) return;
        takeStep(exchangeState + 1, window, WRITE_WAIT);
        sendWriteRequest((step - 1) / 2);
        return;
    }
    const int checkState = exchangeState;
    const int nextState = checkState == TARIFF_9_CHECK_STATE ? WRITE_COMPLETED_STATE : checkState + 1;
    checkWriteReply(window, checkState - 1, nextState);
    if (!exchangeRunning) return;

    // The ninth miss of tariff 1 ends the write as done, although tariffs 2..9 were never
    // sent; the marker beside WRITE_DONE lets the write command say so.
    if (checkState == TARIFF_1_CHECK_STATE && exchangeState == TARIFF_1_SEND_STATE
        && failCount == TARIFF_1_MISSES_TAKEN_AS_DONE) {
        writeTariffsNotTaken = true;
        reply.buffer[1] = WRITE_DONE;
        succeed(window);
    } else if (checkState == TARIFF_9_CHECK_STATE && exchangeState == WRITE_COMPLETED_STATE) {
        reply.buffer[1] = WRITE_DONE;
        succeed(window);
    }
}

void stepDateTime(const WindowHost& window)
{
    const int first = firstState(ExchangeOperation::DATE_TIME);
    switch (stepOf(exchangeState)) {
    case 1:
        if (!openPortForStep(window)) return;
        takeStep(first + 1, window, CLOCK_WAIT);
        sendDate();
        break;
    case 2:
        if (!collectReply()) retryAfterMiss(window, first);
        else if (replyCode() == SHIFT_OPEN) endShiftOpen(window);
        else if (replyCode() == DATE_ACCEPTED) takeStep(first + 2, window, DATE_TO_TIME);
        else if (replyCode() == INVALID_DATA) endBadData(window);
        else finishExchange(window, 0);
        break;
    case 3:
        takeStep(first + 3, window, CLOCK_WAIT);
        sendTime();
        break;
    case 4:
        // A missed time goes back to the date: the date step opens the port and sends it again.
        if (!collectReply()) retryAfterMiss(window, first);
        else if (replyCode() == SHIFT_OPEN) endShiftOpen(window);
        else if (replyCode() == TIME_ACCEPTED) succeed(window);
        else if (replyCode() == INVALID_DATA) endBadData(window);
        else finishExchange(window, 0);
        break;
    default: break;
    }
}

void runStep(const WindowHost& window)
{
    switch (static_cast<ExchangeOperation>(operationOf(exchangeState))) {
    case ExchangeOperation::READ: stepRead(window); break;
    case ExchangeOperation::PASSWORD_TAXIMETER:
    case ExchangeOperation::PASSWORD_SHIFT:
    case ExchangeOperation::PASSWORD_ADMIN: stepPassword(window); break;
    case ExchangeOperation::WRITE: stepWrite(window); break;
    case ExchangeOperation::DATE_TIME: stepDateTime(window); break;
    default: break;  // a completed write, or a state that no operation has
    }
}

void failWithMessage(const WindowHost& window, const char* text, const char* caption)
{
    // The timer stops before the message shows, so no step runs while it is on screen.
    finishExchange(window, 0);
    window.showError(text, caption);
}

}  // namespace

void prepareExchange(ExchangeOperation operation)
{
    exchangeState = firstState(operation);
    progressStep = progressStepOf(operation);
}

std::string exchangeCaption()
{
    char caption[64];
    std::snprintf(caption, sizeof caption, "Идет обмен... (%d)", EXCHANGE_MISSES_ALLOWED - failCount);
    return caption;
}

void openExchange(const WindowHost& window)
{
    failCount = 0;
    writeTariffsNotTaken = false;
    exchangeRunning = true;
    stepInProgress = false;
    takeStep(0, window, 0);
    window.startTimer();
}

void exchangeTick(const WindowHost& window)
{
    if (!exchangeRunning || stepInProgress) return;
    if (delayTicks > 0) {
        --delayTicks;
        return;
    }
    StepGuard guard;
    runStep(window);
}

void cancelExchange(const WindowHost& window) { finishExchange(window, 0); }

void takeStep(int nextState, const WindowHost& window, int delay)
{
    if (nextState != 0) exchangeState = nextState;
    window.setCaption(exchangeCaption());
    window.setProgress((stepOf(exchangeState) + 1) * progressStep);
    delayTicks = delay;
}

void finishExchange(const WindowHost& window, int result)
{
    exchangeRunning = false;
    if (result != 0) {
        window.setProgress(100);
        window.pause(SUCCESS_PAUSE_MS);
    }
    window.stopTimer();
    closePort();
    window.endWindow(result);
}

void endNoAnswer(const WindowHost& window)
{
    failWithMessage(window, "Нет ответа от таксометра", "Ошибка связи");
}

void endShiftOpen(const WindowHost& window)
{
    failWithMessage(window, "Смена не закрыта\nПрограммирование запрещено", "Ошибка");
}

void endBadData(const WindowHost& window) { failWithMessage(window, "Неверные данные", "Ошибка"); }

void checkWriteReply(const WindowHost& window, int retryState, int nextState)
{
    if (collectReply()) {
        if (replyCode() == SHIFT_OPEN) {
            endShiftOpen(window);
            return;
        }
        // The caption drawn here still shows the misses of this request.
        takeStep(nextState, window, 0);
        failCount = 0;
        return;
    }
    // Each write request has its own ten attempts.
    takeStep(retryState, window, WRITE_RETRY_WAIT);
    ++failCount;
    if (failCount == EXCHANGE_MISSES_ALLOWED) endNoAnswer(window);
}

int openPortOrAsk(const WindowHost& window)
{
    while (!openPort(portNumber)) {
        window.showError("Порт не открывается :-(", "Жалко, но проблемы");
        if (window.runPortDialog() == 0) {
            window.endWindow(0);
            return 0;
        }
    }
    return 1;
}

}  // namespace taxi
