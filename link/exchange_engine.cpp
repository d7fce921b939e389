#include "link/exchange_engine.h"

#include <cstdio>

#include "data/captions.h"
#include "data/device_data.h"
#include "link/command_texts.h"
#include "link/request_frame.h"
#include "link/serial_port.h"
#include "link/transfer_layouts.h"

namespace taxi {

namespace {

// The exchange-window caption for the exchange's failCount.
std::string exchangeCaption(const Exchange& x)
{
    char caption[64];
    std::snprintf(caption, sizeof caption, "Идет обмен... (%d)", EXCHANGE_MISSES_ALLOWED - x.failCount);
    return caption;
}

constexpr int TARIFF_1_MISSES_TAKEN_AS_DONE = 9;
constexpr int SUCCESS_RESULT = -1;
constexpr int SUCCESS_PAUSE_MS = 50;

// Ticks skipped before the next step.
constexpr int READ_WAIT = 12;    // after CommandCode::READ_SETTINGS or a password request
constexpr int WRITE_WAIT = 8;    // after a header line or a tariff
constexpr int CLOCK_WAIT = 15;   // after CommandCode::SET_DATE or CommandCode::SET_TIME
constexpr int DATE_TO_TIME = 5;  // from an accepted date to CommandCode::SET_TIME
constexpr int RETRY_WAIT = 10;   // before a retry in a read, the passwords and the date and time
constexpr int WRITE_RETRY_WAIT = 2;

// Write sequence: steps 1..10 are the five header lines, 11..28 the nine tariffs;
// each request has a send step (odd) and the check step after it.
constexpr int WRITE_REQUEST_COUNT = HEADER_LINE_COUNT + TARIFF_COUNT;
constexpr int WRITE_FIRST_STATE = 1281;
constexpr int TARIFF_1_SEND_STATE = WRITE_FIRST_STATE + 2 * HEADER_LINE_COUNT;         // 1291
constexpr int TARIFF_1_CHECK_STATE = TARIFF_1_SEND_STATE + 1;                          // 1292
constexpr int TARIFF_9_CHECK_STATE = WRITE_FIRST_STATE + 2 * WRITE_REQUEST_COUNT - 1;  // 1308

// One step's view of the exchange: its state, the records it works on and its window.
struct Step {
    Exchange& x;
    const MeterRecords& records;
    const WindowHost& window;
};

struct StepGuard {
    explicit StepGuard(Exchange& exchange) : x(exchange) { x.stepInProgress = true; }
    ~StepGuard() { x.stepInProgress = false; }
    StepGuard(const StepGuard&) = delete;
    StepGuard& operator=(const StepGuard&) = delete;
    Exchange& x;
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
    case ExchangeOperation::PASSWORD_TAXIMETER: return CommandCode::SET_TAXIMETER_PASSWORD;
    case ExchangeOperation::PASSWORD_SHIFT: return CommandCode::SET_SHIFT_PASSWORD;
    default: return CommandCode::SET_ADMIN_PASSWORD;
    }
}

void takeStep(Exchange& x, int nextState, const WindowHost& window, int delay)
{
    if (nextState != 0) x.exchangeState = nextState;
    window.setCaption(exchangeCaption(x));
    window.setProgress((stepOf(x.exchangeState) + 1) * x.progressStep);
    x.delayTicks = delay;
}

void takeStep(const Step& s, int nextState, int delay) { takeStep(s.x, nextState, s.window, delay); }

void finishExchange(Exchange& x, const WindowHost& window, int result)
{
    x.running = false;
    if (result != 0) {
        window.setProgress(100);
        window.pause(SUCCESS_PAUSE_MS);
    }
    window.stopTimer();
    closePort();
    window.endWindow(result);
}

void finishExchange(const Step& s, int result) { finishExchange(s.x, s.window, result); }

void succeed(const Step& s) { finishExchange(s, SUCCESS_RESULT); }

void failWithMessage(const Step& s, const char* text, const char* caption)
{
    // The timer stops before the message shows, so no step runs while it is on screen.
    finishExchange(s, 0);
    s.window.showError(text, caption);
}

void endNoAnswer(const Step& s) { failWithMessage(s, NO_ANSWER_TEXT, "Ошибка связи"); }
void endShiftOpen(const Step& s) { failWithMessage(s, SHIFT_OPEN_TEXT, ERROR_CAPTION); }
void endBadData(const Step& s) { failWithMessage(s, BAD_DATA_TEXT, ERROR_CAPTION); }

bool collect(const Step& s) { return collectReply(s.records.reply) != 0; }
std::uint8_t code(const Step& s) { return replyCode(s.records.reply); }

// Every first state opens the port; when the operator gives up, the window has ended.
bool openPortForStep(const Step& s)
{
    if (openPortOrAsk(s.records.portNumber, s.window)) return true;
    s.x.running = false;
    return false;
}

// A missed reply: the retry after wait ticks, and the exchange's end at the last miss allowed. In a
// read, the password operations or the date and time the misses count over the whole exchange; a
// write counts them for each request. The caption of the retry still shows the count before this
// miss.
void retryAfterMiss(const Step& s, int retryState, int wait = RETRY_WAIT)
{
    takeStep(s, retryState, wait);
    ++s.x.failCount;
    if (s.x.failCount == EXCHANGE_MISSES_ALLOWED) endNoAnswer(s);
}

void stepRead(const Step& s)
{
    const int state = s.x.exchangeState;
    if (stepOf(state) == 1) {
        if (!openPortForStep(s)) return;
        takeStep(s, state + 1, READ_WAIT);
        sendRequest(CommandCode::READ_SETTINGS, FRAME_HEADER_LENGTH, nullptr, s.records.accessPassword);
    } else if (stepOf(state) == 2) {
        // The code of a read reply is judged by the read command, not here.
        if (collect(s))
            succeed(s);
        else
            retryAfterMiss(s, state - 1);
    }
}

void stepPassword(const Step& s)
{
    const int state = s.x.exchangeState;
    const auto operation = static_cast<ExchangeOperation>(operationOf(state));
    if (stepOf(state) == 1) {
        if (!openPortForStep(s)) return;
        takeStep(s, state + 1, READ_WAIT);
        sendNewPassword(passwordCommand(operation), s.records.newPassword, s.records.accessPassword);
    } else if (stepOf(state) == 2) {
        if (!collect(s))
            retryAfterMiss(s, state - 1);
        else if (code(s) == ReplyCode::SHIFT_OPEN)
            endShiftOpen(s);
        else
            succeed(s);
    }
}

void sendWriteRequest(const Step& s, int request)
{
    if (request < HEADER_LINE_COUNT)
        sendHeaderLine(s.records.block, request, s.records.accessPassword);
    else
        sendTariff(s.records.block, request - HEADER_LINE_COUNT, s.records.accessPassword);
}

void checkWriteReply(const Step& s, int retryState, int nextState)
{
    if (collect(s)) {
        if (code(s) == ReplyCode::SHIFT_OPEN) {
            endShiftOpen(s);
            return;
        }
        // The caption drawn here still shows the misses of this request.
        takeStep(s, nextState, 0);
        s.x.failCount = 0;
        return;
    }
    // Each write request has its own ten attempts.
    retryAfterMiss(s, retryState, WRITE_RETRY_WAIT);
}

void stepWrite(const Step& s)
{
    const int step = stepOf(s.x.exchangeState);
    if (step < 1 || step > 2 * WRITE_REQUEST_COUNT) return;
    if (step % 2 == 1) {
        // Only the first header line opens the port; its retries open it anew.
        if (s.x.exchangeState == WRITE_FIRST_STATE && !openPortForStep(s)) return;
        takeStep(s, s.x.exchangeState + 1, WRITE_WAIT);
        sendWriteRequest(s, (step - 1) / 2);
        return;
    }
    const int checkState = s.x.exchangeState;
    const int nextState = checkState == TARIFF_9_CHECK_STATE ? WRITE_COMPLETED_STATE : checkState + 1;
    checkWriteReply(s, checkState - 1, nextState);
    if (!s.x.running) return;

    // The ninth miss of tariff 1 ends the write as done, although tariffs 2..9 were never
    // sent; the marker beside WRITE_DONE lets the write command say so.
    if (checkState == TARIFF_1_CHECK_STATE && s.x.exchangeState == TARIFF_1_SEND_STATE &&
        s.x.failCount == TARIFF_1_MISSES_TAKEN_AS_DONE) {
        s.x.writeTariffsNotTaken = true;
        s.records.reply.buffer[1] = WRITE_DONE;
        succeed(s);
    } else if (checkState == TARIFF_9_CHECK_STATE && s.x.exchangeState == WRITE_COMPLETED_STATE) {
        s.records.reply.buffer[1] = WRITE_DONE;
        succeed(s);
    }
}

void stepDateTime(const Step& s)
{
    const int first = firstState(ExchangeOperation::DATE_TIME);
    switch (stepOf(s.x.exchangeState)) {
    case 1:
        if (!openPortForStep(s)) return;
        takeStep(s, first + 1, CLOCK_WAIT);
        sendDate(s.records.clock, s.records.accessPassword);
        break;
    case 2:
        if (!collect(s))
            retryAfterMiss(s, first);
        else if (code(s) == ReplyCode::SHIFT_OPEN)
            endShiftOpen(s);
        else if (code(s) == ReplyCode::DATE_ACCEPTED)
            takeStep(s, first + 2, DATE_TO_TIME);
        else if (code(s) == ReplyCode::INVALID_DATA)
            endBadData(s);
        else
            finishExchange(s, 0);
        break;
    case 3:
        takeStep(s, first + 3, CLOCK_WAIT);
        sendTime(s.records.clock, s.records.accessPassword);
        break;
    case 4:
        // A missed time goes back to the date: the date step opens the port and sends it again.
        if (!collect(s))
            retryAfterMiss(s, first);
        else if (code(s) == ReplyCode::SHIFT_OPEN)
            endShiftOpen(s);
        else if (code(s) == ReplyCode::TIME_ACCEPTED)
            succeed(s);
        else if (code(s) == ReplyCode::INVALID_DATA)
            endBadData(s);
        else
            finishExchange(s, 0);
        break;
    default: break;
    }
}

void runStep(const Step& s)
{
    switch (static_cast<ExchangeOperation>(operationOf(s.x.exchangeState))) {
    case ExchangeOperation::READ: stepRead(s); break;
    case ExchangeOperation::PASSWORD_TAXIMETER:
    case ExchangeOperation::PASSWORD_SHIFT:
    case ExchangeOperation::PASSWORD_ADMIN: stepPassword(s); break;
    case ExchangeOperation::WRITE: stepWrite(s); break;
    case ExchangeOperation::DATE_TIME: stepDateTime(s); break;
    default: break;  // a completed write, or a state that no operation has
    }
}

}  // namespace

void prepareExchange(Exchange& x, ExchangeOperation operation)
{
    x.exchangeState = firstState(operation);
    x.progressStep = progressStepOf(operation);
}

void openExchange(Exchange& x, const WindowHost& window)
{
    x.failCount = 0;
    x.writeTariffsNotTaken = false;
    x.running = true;
    x.stepInProgress = false;
    takeStep(x, 0, window, 0);
    window.startTimer();
}

void exchangeTick(Exchange& x, const MeterRecords& records, const WindowHost& window)
{
    if (!x.running || x.stepInProgress) return;
    if (x.delayTicks > 0) {
        --x.delayTicks;
        return;
    }
    StepGuard guard(x);
    runStep(Step{x, records, window});
}

void cancelExchange(Exchange& x, const WindowHost& window) { finishExchange(x, window, 0); }

int openPortOrAsk(const int& portNumber, const WindowHost& window)
{
    while (!openPort(portNumber)) {
        window.showError(PORT_NOT_OPEN_TEXT, "Жалко, но проблемы");
        if (window.runPortDialog() == 0) {
            window.endWindow(0);
            return 0;
        }
    }
    return 1;
}

}  // namespace taxi
