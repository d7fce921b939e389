#include "link/exchange_engine.h"

#include <cstdio>
#include <optional>

#include "data/captions.h"
#include "data/data_list.h"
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
    const MeterCommandRow* row = meterCommandOf(operation);
    return row ? row->progressStep : 0;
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

void failWithMessage(const Step& s, const char* text, const char* caption)
{
    // The timer stops before the message shows, so no step runs while it is on screen.
    finishExchange(s, 0);
    s.window.showError(text, caption);
}

// The list lines (1..17) whose values the first `requests` write requests carry: header line
// request i carries line i, a tariff's request the lines its payload carries.
std::vector<int> linesCarriedBy(int requests)
{
    static_assert(FIRST_TARIFF_LINE == HEADER_LINE_COUNT, "the header lines are the list's first lines");
    std::vector<bool> carried(DATA_LINE_COUNT, false);
    for (int request = 0; request < requests && request < WRITE_REQUEST_COUNT; ++request) {
        if (request < HEADER_LINE_COUNT) {
            carried[static_cast<std::size_t>(request)] = true;
            continue;
        }
        for (const int line : linesOfTariffPayload(request - HEADER_LINE_COUNT))
            carried[static_cast<std::size_t>(line)] = true;
    }
    std::vector<int> lines;
    for (int index = 0; index < DATA_LINE_COUNT; ++index)
        if (carried[static_cast<std::size_t>(index)]) lines.push_back(index + 1);
    return lines;
}

void recordEnding(Exchange& x, ExchangeEnding ending, std::string portFailure = {})
{
    x.result = ExchangeResult{ending, std::move(portFailure), linesCarriedBy(x.requestsTaken)};
}

// Ends the window as the ending asks: the success ending (also for a read answered with another
// code, which the read command judges, and for the write's tariff-1 rule), a failure with the
// engine's own message, or a silent failure.
void endExchange(const Step& s, ExchangeEnding ending)
{
    recordEnding(s.x, ending);
    switch (ending) {
    case ExchangeEnding::SUCCESS:
    case ExchangeEnding::WRONG_PASSWORD:
    case ExchangeEnding::TARIFFS_NOT_TAKEN: finishExchange(s, SUCCESS_RESULT); break;
    case ExchangeEnding::NO_ANSWER: failWithMessage(s, NO_ANSWER_TEXT, "Ошибка связи"); break;
    case ExchangeEnding::SHIFT_OPEN: failWithMessage(s, SHIFT_OPEN_TEXT, ERROR_CAPTION); break;
    case ExchangeEnding::BAD_DATA: failWithMessage(s, BAD_DATA_TEXT, ERROR_CAPTION); break;
    case ExchangeEnding::UNEXPECTED_ANSWER:
    case ExchangeEnding::PORT_REFUSED:
    case ExchangeEnding::CANCELLED: finishExchange(s, 0); break;
    }
}

void endExchangeIf(const Step& s, std::optional<ExchangeEnding> ending)
{
    if (ending) endExchange(s, *ending);
}

// The request whose answer the state judges: the read's, a single request, the write's header
// line or tariff of that step, the date or the time.
std::uint8_t requestJudgedAt(int state)
{
    const auto operation = static_cast<ExchangeOperation>(operationOf(state));
    switch (operation) {
    case ExchangeOperation::READ: return CommandCode::READ_SETTINGS;
    case ExchangeOperation::WRITE: {
        const int request = (stepOf(state) - 1) / 2;
        return request < HEADER_LINE_COUNT ? headerLineCommand(request) : tariffCommand(request - HEADER_LINE_COUNT);
    }
    case ExchangeOperation::DATE_TIME: return stepOf(state) == 2 ? CommandCode::SET_DATE : CommandCode::SET_TIME;
    default: {
        const MeterCommandRow* row = meterCommandOf(operation);
        return row ? row->singleRequest : 0;
    }
    }
}

std::optional<ExchangeEnding> endingOf(int state, std::optional<std::uint8_t> code, int misses)
{
    return endingAfter(static_cast<ExchangeOperation>(operationOf(state)), requestJudgedAt(state), code, misses);
}

// The code of the reply collected now, or nothing when it is missed.
std::optional<std::uint8_t> acceptedCode(const Step& s)
{
    if (collectReply(s.records.reply) == 0) return std::nullopt;
    return replyCode(s.records.reply);
}

// A read reply cut on its way is missed as a damaged one is, and asked for again: it must not
// become a block with zeros where its fields were cut off.
std::optional<std::uint8_t> acceptedReadCode(const Step& s)
{
    const std::optional<std::uint8_t> code = acceptedCode(s);
    if (code == ReplyCode::SETTINGS_FOLLOW && !readReplyHoldsItsFields(s.records.reply.count)) return std::nullopt;
    return code;
}

// Every first state opens the port; when the operator gives up, the window has ended.
bool openPortForStep(const Step& s)
{
    std::string failure;
    if (openPortOrAsk(s.records.portNumber, s.window, failure)) return true;
    s.x.running = false;
    recordEnding(s.x, ExchangeEnding::PORT_REFUSED, std::move(failure));
    return false;
}

// A missed reply: the retry after wait ticks, counted, and the ending it brings, if any. In a
// read, the password operations or the date and time the misses count over the whole exchange; a
// write counts them for each request. The caption of the retry still shows the count before this
// miss.
std::optional<ExchangeEnding> missed(const Step& s, int judgingState, int retryState, int wait = RETRY_WAIT)
{
    takeStep(s, retryState, wait);
    ++s.x.failCount;
    return endingOf(judgingState, std::nullopt, s.x.failCount);
}

void stepRead(const Step& s)
{
    const int state = s.x.exchangeState;
    if (stepOf(state) == 1) {
        if (!openPortForStep(s)) return;
        takeStep(s, state + 1, READ_WAIT);
        sendRequest(CommandCode::READ_SETTINGS, FRAME_HEADER_LENGTH, nullptr, s.records.accessPassword);
    } else if (stepOf(state) == 2) {
        const std::optional<std::uint8_t> code = acceptedReadCode(s);
        if (code)
            endExchangeIf(s, endingOf(state, code, s.x.failCount));
        else
            endExchangeIf(s, missed(s, state, state - 1));
    }
}

void stepPassword(const Step& s)
{
    const int state = s.x.exchangeState;
    const auto operation = static_cast<ExchangeOperation>(operationOf(state));
    if (stepOf(state) == 1) {
        if (!openPortForStep(s)) return;
        takeStep(s, state + 1, READ_WAIT);
        sendNewPassword(meterCommandOf(operation)->singleRequest, s.records.newPassword, s.records.accessPassword);
    } else if (stepOf(state) == 2) {
        const std::optional<std::uint8_t> code = acceptedCode(s);
        if (code)
            endExchangeIf(s, endingOf(state, code, s.x.failCount));
        else
            endExchangeIf(s, missed(s, state, state - 1));
    }
}

void sendWriteRequest(const Step& s, int request)
{
    if (request < HEADER_LINE_COUNT)
        sendHeaderLine(s.records.block, request, s.records.accessPassword);
    else
        sendTariff(s.records.block, request - HEADER_LINE_COUNT, s.records.accessPassword);
}

// A write that ends as done leaves WRITE_DONE in the reply code's byte.
void endWrite(const Step& s, std::optional<ExchangeEnding> ending)
{
    if (!ending) return;
    if (*ending == ExchangeEnding::SUCCESS || *ending == ExchangeEnding::TARIFFS_NOT_TAKEN)
        s.records.reply.buffer[1] = WRITE_DONE;
    endExchange(s, *ending);
}

void checkWriteReply(const Step& s, int retryState, int nextState)
{
    const int state = s.x.exchangeState;
    const std::optional<std::uint8_t> code = acceptedCode(s);
    if (!code) {
        // Each write request has its own ten attempts.
        endWrite(s, missed(s, state, retryState, WRITE_RETRY_WAIT));
        return;
    }
    const std::optional<ExchangeEnding> ending = endingOf(state, code, s.x.failCount);
    if (ending == ExchangeEnding::SHIFT_OPEN) {
        endExchange(s, *ending);
        return;
    }
    // The caption drawn here still shows the misses of this request.
    takeStep(s, nextState, 0);
    s.x.failCount = 0;
    ++s.x.requestsTaken;
    endWrite(s, ending);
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
}

void stepDateTime(const Step& s)
{
    const int first = firstState(ExchangeOperation::DATE_TIME);
    const int state = s.x.exchangeState;
    switch (stepOf(state)) {
    case 1:
        if (!openPortForStep(s)) return;
        takeStep(s, first + 1, CLOCK_WAIT);
        sendDate(s.records.clock, s.records.accessPassword);
        break;
    case 2:
    case 4: {
        // A missed time goes back to the date: the date step opens the port and sends it again.
        const std::optional<std::uint8_t> code = acceptedCode(s);
        if (!code) {
            endExchangeIf(s, missed(s, state, first));
        } else if (const std::optional<ExchangeEnding> ending = endingOf(state, code, s.x.failCount)) {
            endExchange(s, *ending);
        } else {
            takeStep(s, first + 2, DATE_TO_TIME);  // the date accepted
        }
        break;
    }
    case 3:
        takeStep(s, first + 3, CLOCK_WAIT);
        sendTime(s.records.clock, s.records.accessPassword);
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
    x.requestsTaken = 0;
    x.result = {};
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

void cancelExchange(Exchange& x, const WindowHost& window)
{
    if (x.running) recordEnding(x, ExchangeEnding::CANCELLED);
    finishExchange(x, window, 0);
}

std::optional<ExchangeEnding> endingAfter(ExchangeOperation operation, std::uint8_t request,
                                          std::optional<std::uint8_t> code, int misses)
{
    if (!code) {
        // Nine misses at tariff 1 end the write as done, although no tariff reached the meter.
        if (operation == ExchangeOperation::WRITE && tariffOfCommand(request) == 0 &&
            misses == TARIFF_1_MISSES_TAKEN_AS_DONE)
            return ExchangeEnding::TARIFFS_NOT_TAKEN;
        if (misses == EXCHANGE_MISSES_ALLOWED) return ExchangeEnding::NO_ANSWER;
        return std::nullopt;
    }
    // A read takes any accepted reply; only the settings code carries the block, and the meter
    // answers a wrong password with another one.
    if (operation == ExchangeOperation::READ)
        return *code == ReplyCode::SETTINGS_FOLLOW ? ExchangeEnding::SUCCESS : ExchangeEnding::WRONG_PASSWORD;
    if (*code == ReplyCode::SHIFT_OPEN) return ExchangeEnding::SHIFT_OPEN;
    switch (operation) {
    case ExchangeOperation::WRITE:
        // Every other code is a good reply; the one to tariff 9 completes the write.
        if (tariffOfCommand(request) == TARIFF_COUNT - 1) return ExchangeEnding::SUCCESS;
        return std::nullopt;
    case ExchangeOperation::DATE_TIME: {
        if (*code == ReplyCode::INVALID_DATA) return ExchangeEnding::BAD_DATA;
        const bool dateJudged = request == CommandCode::SET_DATE;
        if (*code != (dateJudged ? ReplyCode::DATE_ACCEPTED : ReplyCode::TIME_ACCEPTED))
            return ExchangeEnding::UNEXPECTED_ANSWER;
        if (dateJudged) return std::nullopt;  // on to the time
        return ExchangeEnding::SUCCESS;
    }
    default: return ExchangeEnding::SUCCESS;  // a single request takes every other code
    }
}

int ticksToJudgement(ExchangeOperation operation, std::uint8_t request)
{
    if (operation == ExchangeOperation::WRITE) return WRITE_WAIT + 1;
    if (request == CommandCode::SET_DATE || request == CommandCode::SET_TIME) return CLOCK_WAIT + 1;
    return READ_WAIT + 1;
}

int openPortOrAsk(const int& portNumber, const WindowHost& window, std::string& failure)
{
    while (!openPort(portNumber, failure)) {
        window.showError(PORT_NOT_OPEN_TEXT, "Жалко, но проблемы");
        if (window.runPortDialog() == 0) {
            window.endWindow(0);
            return 0;
        }
    }
    return 1;
}

}  // namespace taxi
