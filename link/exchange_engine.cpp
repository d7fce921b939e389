#include "link/exchange_engine.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "data/captions.h"
#include "data/data_list.h"
#include "data/device_data.h"
#include "link/command_texts.h"
#include "link/ending_texts.h"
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

void finishExchange(Exchange& x, SerialLine& line, const WindowHost& window, int result)
{
    x.running = false;
    if (result != 0) {
        window.setProgress(100);
        window.pause(SUCCESS_PAUSE_MS);
    }
    window.stopTimer();
    closePort(line);
    window.endWindow(result);
}

void finishExchange(const Step& s, int result) { finishExchange(s.x, s.records.line, s.window, result); }

// The failure endings with a message: the timer stops before the message shows, so no step runs
// while it is on screen. A write the meter took part of shows nothing here: its command tells the
// whole of it, the ending's cause included.
void failWithMessage(const Step& s)
{
    finishExchange(s, 0);
    if (isPartialWrite(s.x.result)) return;
    if (const std::optional<EndingBox> box = engineMessage(s.x.result)) s.window.showError(box->text, box->caption);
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

// The lines the write request after the first `requests` carries that those did not carry already.
std::vector<int> linesAddedBy(int requests)
{
    const std::vector<int> before = linesCarriedBy(requests);
    std::vector<int> added;
    for (const int line : linesCarriedBy(requests + 1))
        if (std::find(before.begin(), before.end(), line) == before.end()) added.push_back(line);
    return added;
}

bool writing(const Exchange& x) { return operationOf(x.exchangeState) == static_cast<int>(ExchangeOperation::WRITE); }

void recordEnding(Exchange& x, ExchangeEnding ending, std::string portFailure = {})
{
    ExchangeResult result;
    result.ending = ending;
    result.portFailure = std::move(portFailure);
    result.writtenLines = linesCarriedBy(x.requestsTaken);
    if (writing(x) && x.requestInFlight && ending != ExchangeEnding::SUCCESS)
        result.unconfirmedLines = linesAddedBy(x.requestsTaken);
    if (ending == ExchangeEnding::NO_ANSWER) {
        result.lastMiss = x.lastMiss;
        if (x.lastMiss == ReplyFault::NOT_SENT) result.portFailure = x.sendFailure;
    }
    x.result = std::move(result);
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
    case ExchangeEnding::NO_ANSWER:
    case ExchangeEnding::SHIFT_OPEN:
    case ExchangeEnding::REFUSED:
    case ExchangeEnding::BAD_DATA:
    case ExchangeEnding::PORT_LOST: failWithMessage(s); break;
    case ExchangeEnding::UNEXPECTED_ANSWER:
    case ExchangeEnding::PORT_REFUSED:
    case ExchangeEnding::CANCELLED: finishExchange(s, 0); break;
    }
}

void endExchangeIf(const Step& s, std::optional<ExchangeEnding> ending)
{
    if (ending) endExchange(s, *ending);
}

// "COM1 (/dev/ttyUSB0)": the port as the operator chose it and the device behind it.
std::string portLabel(const SerialLine& line, int portNumber)
{
    const std::string name = "COM" + std::to_string(portNumber);
    const std::optional<std::string>& device = line.portHandle;
    return device && *device != name ? name + " (" + *device + ")" : name;
}

// The system said the device has gone: retrying into it would only wait out the misses.
void endPortLost(const Step& s, const LineResult& failure)
{
    const std::string port = portLabel(s.records.line, s.records.portNumber);
    recordEnding(s.x, ExchangeEnding::PORT_LOST, failure.reason);
    s.x.result.lostPort = port;
    failWithMessage(s);
}

// A request's write: false when the device has gone, and the exchange has ended. A frame the
// system refused otherwise is a request that brings no reply: its miss is told as such.
bool sent(const Step& s, const LineResult& write)
{
    if (write.failed && write.deviceGone) {
        s.x.requestInFlight = false;
        endPortLost(s, write);
        return false;
    }
    s.x.requestNotSent = write.failed;
    s.x.sendFailure = write.failed ? write.reason : std::string();
    s.x.requestInFlight = !write.failed;
    return true;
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
    case ExchangeOperation::PASSWORD_TAXIMETER:
    case ExchangeOperation::PASSWORD_SHIFT:
    case ExchangeOperation::PASSWORD_ADMIN: return meterCommandOf(operation)->singleRequest;
    case ExchangeOperation::NONE: break;
    }
    return 0;
}

std::optional<ExchangeEnding> endingOf(int state, std::optional<std::uint8_t> code, int misses)
{
    return endingAfter(static_cast<ExchangeOperation>(operationOf(state)), requestJudgedAt(state), code, misses);
}

// The reply collected now: its code, or why it was missed.
struct Judged {
    std::optional<std::uint8_t> code;
    ReplyFault fault = ReplyFault::NONE;
};

// Collects and judges the reply; nothing when the device has gone, and the exchange has then
// ended. A read reply cut on its way is missed as a damaged one is, and asked for again: it must
// not become a block with zeros where its fields were cut off.
std::optional<Judged> judgeReply(const Step& s)
{
    const Collection collection = gatherReply(s.records.line, s.records.reply);
    if (collection.failedRead.deviceGone) {
        endPortLost(s, collection.failedRead);
        return std::nullopt;
    }
    s.x.requestInFlight = false;
    Judged judged;
    if (collection.accepted == 0) {
        const bool neverSent = s.x.requestNotSent && collection.fault == ReplyFault::SILENCE;
        judged.fault = neverSent ? ReplyFault::NOT_SENT : collection.fault;
        return judged;
    }
    const std::uint8_t code = replyCode(s.records.reply);
    const MeterCommandRow* row = meterCommandOf(static_cast<ExchangeOperation>(operationOf(s.x.exchangeState)));
    if (row && row->answer.code != 0 && code == row->answer.code &&
        !answerHoldsItsFields(row->answer.holds, s.records.reply.count)) {
        judged.fault = ReplyFault::CUT_READ_REPLY;
        return judged;
    }
    judged.code = code;
    return judged;
}

// Every first state opens the port; when the operator gives up, the window has ended.
bool openPortForStep(const Step& s)
{
    std::string failure;
    if (openPortOrAsk(s.records.line, s.records.portNumber, s.window, failure)) return true;
    s.x.running = false;
    recordEnding(s.x, ExchangeEnding::PORT_REFUSED, std::move(failure));
    return false;
}

// A missed reply: the retry after wait ticks, counted, and the ending it brings, if any. In a
// read, the password operations or the date and time the misses count over the whole exchange; a
// write counts them for each request. The caption of the retry still shows the count before this
// miss. How the miss failed is kept here, the one place misses are counted, for the ending's text.
std::optional<ExchangeEnding> missed(const Step& s, ReplyFault fault, int judgingState, int retryState,
                                     int wait = RETRY_WAIT)
{
    s.x.lastMiss = fault;
    takeStep(s, retryState, wait);
    ++s.x.failCount;
    return endingOf(judgingState, std::nullopt, s.x.failCount);
}

// The request of an operation that sends a single one, with what its exchange carries: the new
// password, or nothing besides the access password.
LineResult sendSingleRequest(const Step& s)
{
    const std::uint8_t request = requestJudgedAt(s.x.exchangeState);
    const MeterCommandRow& row = *meterCommandOf(static_cast<ExchangeOperation>(operationOf(s.x.exchangeState)));
    if (row.carries == Carried::NEW_PASSWORD)
        return sendNewPassword(s.records.line, request, s.records.newPassword, s.records.accessPassword);
    return sendRequest(s.records.line, request, FRAME_HEADER_LENGTH, nullptr, s.records.accessPassword);
}

// A single request's step: open the port and send, or judge the reply. The read and the password
// operations run by it.
void stepSingleRequest(const Step& s)
{
    const int state = s.x.exchangeState;
    if (stepOf(state) == 1) {
        if (!openPortForStep(s)) return;
        takeStep(s, state + 1, READ_WAIT);
        sent(s, sendSingleRequest(s));
    } else if (stepOf(state) == 2) {
        const std::optional<Judged> judged = judgeReply(s);
        if (!judged) return;
        if (judged->code)
            endExchangeIf(s, endingOf(state, judged->code, s.x.failCount));
        else
            endExchangeIf(s, missed(s, judged->fault, state, state - 1));
    }
}

LineResult sendWriteRequest(const Step& s, int request)
{
    if (request < HEADER_LINE_COUNT)
        return sendHeaderLine(s.records.line, s.records.block, request, s.records.accessPassword);
    return sendTariff(s.records.line, s.records.block, request - HEADER_LINE_COUNT, s.records.accessPassword);
}

void checkWriteReply(const Step& s, int retryState, int nextState)
{
    const int state = s.x.exchangeState;
    const std::optional<Judged> judged = judgeReply(s);
    if (!judged) return;
    if (!judged->code) {
        // Each write request has its own ten attempts.
        endExchangeIf(s, missed(s, judged->fault, state, retryState, WRITE_RETRY_WAIT));
        return;
    }
    const std::optional<ExchangeEnding> ending = endingOf(state, judged->code, s.x.failCount);
    // The meter refused this request: it is not among those it took.
    if (ending == ExchangeEnding::SHIFT_OPEN || ending == ExchangeEnding::REFUSED) {
        endExchange(s, *ending);
        return;
    }
    // The caption drawn here still shows the misses of this request.
    takeStep(s, nextState, 0);
    s.x.failCount = 0;
    ++s.x.requestsTaken;
    endExchangeIf(s, ending);
}

void stepWrite(const Step& s)
{
    const int step = stepOf(s.x.exchangeState);
    if (step < 1 || step > 2 * WRITE_REQUEST_COUNT) return;
    if (step % 2 == 1) {
        // Only the first header line opens the port; its retries open it anew.
        if (s.x.exchangeState == WRITE_FIRST_STATE && !openPortForStep(s)) return;
        takeStep(s, s.x.exchangeState + 1, WRITE_WAIT);
        sent(s, sendWriteRequest(s, (step - 1) / 2));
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
    const int step = stepOf(state);
    if (step == 1) {
        if (!openPortForStep(s)) return;
        takeStep(s, first + 1, CLOCK_WAIT);
        sent(s, sendDate(s.records.line, s.records.clock, s.records.accessPassword));
    } else if (step == 2 || step == 4) {
        // A missed time goes back to the date: the date step opens the port and sends it again.
        const std::optional<Judged> judged = judgeReply(s);
        if (!judged) return;
        if (!judged->code) {
            endExchangeIf(s, missed(s, judged->fault, state, first));
        } else if (const std::optional<ExchangeEnding> ending = endingOf(state, judged->code, s.x.failCount)) {
            endExchange(s, *ending);
        } else {
            takeStep(s, first + 2, DATE_TO_TIME);  // the date accepted
        }
    } else if (step == 3) {
        takeStep(s, first + 3, CLOCK_WAIT);
        sent(s, sendTime(s.records.line, s.records.clock, s.records.accessPassword));
    }
}

// The operation a state belongs to; nothing for a value that names none.
std::optional<ExchangeOperation> knownOperation(int value)
{
    const auto operation = static_cast<ExchangeOperation>(value);
    switch (operation) {
    case ExchangeOperation::NONE:
    case ExchangeOperation::READ:
    case ExchangeOperation::PASSWORD_TAXIMETER:
    case ExchangeOperation::PASSWORD_SHIFT:
    case ExchangeOperation::PASSWORD_ADMIN:
    case ExchangeOperation::WRITE:
    case ExchangeOperation::DATE_TIME: return operation;
    }
    return std::nullopt;
}

// A state that no operation has does nothing, nor does the completed write's state 1.
void runStep(const Step& s)
{
    const std::optional<ExchangeOperation> operation = knownOperation(operationOf(s.x.exchangeState));
    if (!operation) return;
    switch (*operation) {
    case ExchangeOperation::NONE: break;  // a completed write
    case ExchangeOperation::READ:
    case ExchangeOperation::PASSWORD_TAXIMETER:
    case ExchangeOperation::PASSWORD_SHIFT:
    case ExchangeOperation::PASSWORD_ADMIN: stepSingleRequest(s); break;
    case ExchangeOperation::WRITE: stepWrite(s); break;
    case ExchangeOperation::DATE_TIME: stepDateTime(s); break;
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
    x.requestInFlight = false;
    x.requestNotSent = false;
    x.sendFailure.clear();
    x.lastMiss = ReplyFault::NONE;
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

void cancelExchange(Exchange& x, const MeterRecords& records, const WindowHost& window)
{
    if (x.running) recordEnding(x, ExchangeEnding::CANCELLED);
    finishExchange(x, records.line, window, 0);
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
    // "Shift open" ends every operation, a read too: it is no wrong password.
    if (*code == ReplyCode::SHIFT_OPEN) return ExchangeEnding::SHIFT_OPEN;
    switch (operation) {
    case ExchangeOperation::READ:
        // Only the answer's own code carries what was read (the block); the meter answers a wrong
        // password with another.
        return *code == meterCommandOf(operation)->answer.code ? ExchangeEnding::SUCCESS
                                                               : ExchangeEnding::WRONG_PASSWORD;
    case ExchangeOperation::WRITE:
        // The meter refuses a request with a wrong access password by INVALID_DATA, and stores
        // nothing; every other code is a good reply, and the one to tariff 9 completes the write.
        if (*code == ReplyCode::INVALID_DATA) return ExchangeEnding::REFUSED;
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
    case ExchangeOperation::PASSWORD_TAXIMETER:
    case ExchangeOperation::PASSWORD_SHIFT:
    case ExchangeOperation::PASSWORD_ADMIN:
        // A single request takes every other code but the refusal.
        return *code == ReplyCode::INVALID_DATA ? ExchangeEnding::REFUSED : ExchangeEnding::SUCCESS;
    case ExchangeOperation::NONE: break;
    }
    return std::nullopt;
}

int ticksToJudgement(ExchangeOperation operation, std::uint8_t request)
{
    if (operation == ExchangeOperation::WRITE) return WRITE_WAIT + 1;
    if (request == CommandCode::SET_DATE || request == CommandCode::SET_TIME) return CLOCK_WAIT + 1;
    return READ_WAIT + 1;
}

std::optional<ExchangeOperation> operationSending(std::uint8_t request)
{
    if (request == CommandCode::READ_SETTINGS) return ExchangeOperation::READ;
    if (headerLineOfCommand(request) || tariffOfCommand(request)) return ExchangeOperation::WRITE;
    if (request == CommandCode::SET_DATE || request == CommandCode::SET_TIME) return ExchangeOperation::DATE_TIME;
    if (const MeterCommandRow* row = meterCommandSending(request)) return row->operation;
    return std::nullopt;
}

int openPortOrAsk(SerialLine& line, const int& portNumber, const WindowHost& window, std::string& failure)
{
    while (!openPort(line, portNumber, failure)) {
        window.showError(PORT_NOT_OPEN_TEXT, "Жалко, но проблемы");
        if (window.runPortDialog() == 0) {
            window.endWindow(0);
            return 0;
        }
    }
    return 1;
}

}  // namespace taxi
