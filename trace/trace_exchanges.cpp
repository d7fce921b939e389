#include "trace/trace_exchanges.h"

#include "data/device_data.h"
#include "data/russian_plural.h"
#include "link/command_texts.h"
#include "link/exchange_engine.h"
#include "link/meter_command_table.h"
#include "trace/link_names.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi {

namespace {

bool isWriteRequest(std::uint8_t command)
{
    return headerLineOfCommand(command).has_value() || tariffOfCommand(command).has_value();
}

}  // namespace

// "в 1 цикле из 3", "в 2 циклах из 3"; and a last cycle left without its verdict.
std::string ExchangeJudge::cyclesText() const
{
    return "Таксометр ответил в " + countText(found_, "цикле", "циклах", "циклах") + " из " + std::to_string(cycles_) +
           (cycleCancelled_ ? ", последний цикл отменен до ответа" : "");
}

ExchangeJudge::Operation ExchangeJudge::operationOf(const TracedRequest& r)
{
    if (r.command == CommandCode::READ_SETTINGS) return r.linkTest ? Operation::LINK_TEST : Operation::READ;
    if (isWriteRequest(r.command)) return Operation::WRITE;
    if (r.command == CommandCode::SET_DATE || r.command == CommandCode::SET_TIME) return Operation::DATE_TIME;
    if (meterCommandSending(r.command)) return Operation::SINGLE_REQUEST;
    return Operation::NONE;
}

bool ExchangeJudge::continues(const TracedRequest& r) const
{
    const Operation operation = operationOf(r);
    if (operation != operation_) return false;
    if (operation == Operation::SINGLE_REQUEST) return r.command == command_;
    if (operation == Operation::LINK_TEST) return r.span == span_;
    return true;
}

std::string ExchangeJudge::operationName() const
{
    switch (operation_) {
    case Operation::READ: return "чтение";
    case Operation::WRITE: return "запись";
    case Operation::DATE_TIME: return "дата и время";
    case Operation::SINGLE_REQUEST: return requestName(command_);
    case Operation::LINK_TEST: return "проверка связи";
    case Operation::NONE: break;
    }
    return "обмен";
}

TracedEnding ExchangeJudge::end(const std::string& text, ExchangeEnding ending)
{
    TracedEnding ended{operationName(), text, ending};
    operation_ = Operation::NONE;
    misses_ = cycles_ = found_ = 0;
    lastWasMiss_ = cycleCancelled_ = false;
    return ended;
}

std::optional<TracedEnding> ExchangeJudge::beforeRequest(const TracedRequest& r)
{
    std::optional<TracedEnding> cutShort;
    if (operation_ != Operation::NONE && !continues(r)) cutShort = atEnd();
    if (operation_ == Operation::NONE && operationOf(r) != Operation::NONE) {
        operation_ = operationOf(r);
        command_ = r.command;
        span_ = r.span;
        ++begun_;
    }
    return cutShort;
}

void ExchangeJudge::linkTestFound()
{
    if (operation_ == Operation::READ) operation_ = Operation::LINK_TEST;
}

std::optional<TracedEnding> ExchangeJudge::afterAnswer(const TracedRequest& r)
{
    if (operation_ == Operation::NONE || !r.judged) return std::nullopt;
    lastWasMiss_ = !r.accepted;
    if (operation_ == Operation::LINK_TEST) {
        ++cycles_;
        if (r.accepted) ++found_;
        return std::nullopt;  // the link test goes on until it is cancelled
    }
    return r.accepted ? answer(r) : miss(r);
}

std::optional<TracedEnding> ExchangeJudge::cancelled(const TracedRequest& r)
{
    if (operation_ == Operation::NONE || !r.judged) return std::nullopt;
    if (operation_ == Operation::LINK_TEST) {
        cycleCancelled_ = true;
        return end(cyclesText(), ExchangeEnding::CANCELLED);
    }
    return end(CANCELLED_TEXT, ExchangeEnding::CANCELLED);
}

std::optional<TracedEnding> ExchangeJudge::portClosed(const std::string& lineFailure)
{
    if (operation_ == Operation::NONE) return std::nullopt;
    if (operation_ == Operation::LINK_TEST) return end(cyclesText(), ExchangeEnding::CANCELLED);
    if (!lineFailure.empty()) return end("Сбой линии: " + lineFailure, ExchangeEnding::CANCELLED);
    return end(CANCELLED_TEXT, ExchangeEnding::CANCELLED);
}

ExchangeOperation ExchangeJudge::engineOperation() const
{
    switch (operation_) {
    case Operation::READ: return ExchangeOperation::READ;
    case Operation::WRITE: return ExchangeOperation::WRITE;
    case Operation::DATE_TIME: return ExchangeOperation::DATE_TIME;
    case Operation::SINGLE_REQUEST: return meterCommandSending(command_)->operation;
    case Operation::LINK_TEST:
    case Operation::NONE: break;
    }
    return ExchangeOperation::NONE;
}

// The ending in the words the program tells it with: the engine's own message, or the command's.
std::string ExchangeJudge::endingText(ExchangeEnding ending) const
{
    switch (ending) {
    case ExchangeEnding::NO_ANSWER: return NO_ANSWER_TEXT;
    case ExchangeEnding::WRONG_PASSWORD: return WRONG_PASSWORD_TEXT;
    case ExchangeEnding::SHIFT_OPEN: return SHIFT_OPEN_TEXT;
    case ExchangeEnding::REFUSED: return REFUSED_TEXT;
    case ExchangeEnding::BAD_DATA: return BAD_DATA_TEXT;
    case ExchangeEnding::TARIFFS_NOT_TAKEN: return TARIFFS_NOT_TAKEN_TEXT;
    case ExchangeEnding::SUCCESS:
    case ExchangeEnding::PORT_REFUSED:
    case ExchangeEnding::PORT_LOST:
    case ExchangeEnding::UNEXPECTED_ANSWER:
    case ExchangeEnding::CANCELLED: break;
    }
    const MeterCommandRow* row = meterCommandOf(engineOperation());
    const char* text = row ? messageAfter(*row, ending).text : nullptr;
    return text ? text : CUT_SHORT_TEXT;
}

// The engine's own rule decides: a read, the single requests and the date and time count their
// misses over the whole exchange, a write counts them for each request.
std::optional<TracedEnding> ExchangeJudge::miss(const TracedRequest& r)
{
    ++misses_;
    const std::optional<ExchangeEnding> ending = endingAfter(engineOperation(), r.command, std::nullopt, misses_);
    if (!ending) return std::nullopt;
    return end(endingText(*ending), *ending);
}

std::optional<TracedEnding> ExchangeJudge::answer(const TracedRequest& r)
{
    const std::optional<ExchangeEnding> ending = endingAfter(engineOperation(), r.command, r.code, misses_);
    if (ending) return end(endingText(*ending), *ending);
    if (operation_ == Operation::WRITE) misses_ = 0;
    return std::nullopt;
}

std::vector<TracedEnding> ExchangeJudge::portRefused(const std::string& reason)
{
    // Only a retry after a miss opens the port again within an exchange; a refusal after an
    // answer belongs to the next one, and the exchange before it was cut short.
    std::vector<TracedEnding> endings;
    if (!lastWasMiss_)
        if (std::optional<TracedEnding> cutShort = atEnd()) endings.push_back(std::move(*cutShort));
    endings.push_back(
        end(std::string(PORT_NOT_OPEN_TEXT) + (reason.empty() ? "" : " " + reason), ExchangeEnding::PORT_REFUSED));
    return endings;
}

std::optional<TracedEnding> ExchangeJudge::atEnd()
{
    if (operation_ == Operation::NONE) return std::nullopt;
    if (operation_ == Operation::LINK_TEST) return end(cyclesText(), ExchangeEnding::CANCELLED);
    return end(CUT_SHORT_TEXT, ExchangeEnding::CANCELLED);
}

}  // namespace taxi
