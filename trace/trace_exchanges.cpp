// The exchange judge of a line trace: each request followed through the engine's rules to the
// ending of its exchange, in the program's words.
#include "trace/trace_exchanges.h"

#include "data/russian_plural.h"
#include "link/command_texts.h"
#include "link/ending_texts.h"
#include "link/exchange_engine.h"
#include "link/meter_command_table.h"

namespace taxi {

namespace {

struct ExchangeName {
    ExchangeOperation operation;
    const char* name;
};

// The exchanges of more than one request; an exchange of a single request is named by it.
constexpr ExchangeName EXCHANGE_NAMES[] = {
    {ExchangeOperation::READ, "чтение"},
    {ExchangeOperation::WRITE, "запись"},
    {ExchangeOperation::DATE_TIME, "дата и время"},
};

constexpr const char* LINK_TEST_NAME = "проверка связи";
constexpr const char* NO_EXCHANGE_NAME = "обмен";

}  // namespace

// "в 1 цикле из 3", "в 2 циклах из 3"; and a last cycle left without its verdict.
std::string ExchangeJudge::cyclesText() const
{
    return "Таксометр ответил в " + countText(found_, "цикле", "циклах", "циклах") + " из " + std::to_string(cycles_) +
           (cycleCancelled_ ? ", последний цикл отменен до ответа" : "");
}

// The engine's operation that sends the request; the link test's reads are the read's request.
std::optional<ExchangeOperation> ExchangeJudge::operationOf(const TracedRequest& r)
{
    const std::optional<ExchangeOperation> operation = operationSending(r.command);
    if (operation == ExchangeOperation::READ && r.linkTest) return LINK_TEST;
    return operation;
}

// A request of the same operation goes on with its exchange; the link test's, only in the same
// opening of the port.
bool ExchangeJudge::continues(const TracedRequest& r) const
{
    if (operationOf(r) != operation_) return false;
    return operation_ != LINK_TEST || r.span == span_;
}

std::string ExchangeJudge::operationName() const
{
    if (!operation_) return NO_EXCHANGE_NAME;
    if (*operation_ == LINK_TEST) return LINK_TEST_NAME;
    for (const ExchangeName& exchange : EXCHANGE_NAMES)
        if (exchange.operation == *operation_) return exchange.name;
    const MeterCommandRow* row = meterCommandOf(*operation_);
    return row && row->requestName ? row->requestName : NO_EXCHANGE_NAME;
}

TracedEnding ExchangeJudge::end(const std::string& text, ExchangeEnding ending)
{
    TracedEnding ended{operationName(), text, ending};
    operation_.reset();
    misses_ = cycles_ = found_ = 0;
    lastWasMiss_ = cycleCancelled_ = false;
    return ended;
}

std::optional<TracedEnding> ExchangeJudge::beforeRequest(const TracedRequest& r)
{
    std::optional<TracedEnding> cutShort;
    if (running() && !continues(r)) cutShort = atEnd();
    if (!running()) {
        operation_ = operationOf(r);
        if (running()) {
            span_ = r.span;
            ++begun_;
        }
    }
    return cutShort;
}

void ExchangeJudge::linkTestFound()
{
    if (operation_ == ExchangeOperation::READ) operation_ = LINK_TEST;
}

std::optional<TracedEnding> ExchangeJudge::afterAnswer(const TracedRequest& r)
{
    if (!running() || !r.judged) return std::nullopt;
    lastWasMiss_ = !r.accepted;
    if (operation_ == LINK_TEST) {
        ++cycles_;
        if (r.accepted) ++found_;
        return std::nullopt;  // the link test goes on until it is cancelled
    }
    return r.accepted ? answer(r) : miss(r);
}

std::optional<TracedEnding> ExchangeJudge::cancelled(const TracedRequest& r)
{
    if (!running() || !r.judged) return std::nullopt;
    if (operation_ == LINK_TEST) {
        cycleCancelled_ = true;
        return end(cyclesText(), ExchangeEnding::CANCELLED);
    }
    return end(CANCELLED_TEXT, ExchangeEnding::CANCELLED);
}

std::optional<TracedEnding> ExchangeJudge::portClosed(const std::string& lineFailure)
{
    if (!running()) return std::nullopt;
    if (operation_ == LINK_TEST) return end(cyclesText(), ExchangeEnding::CANCELLED);
    if (!lineFailure.empty()) return end("Сбой линии: " + lineFailure, ExchangeEnding::CANCELLED);
    return end(CANCELLED_TEXT, ExchangeEnding::CANCELLED);
}

// The ending in the words the program tells it with: the engine's own message, or the command's.
std::string ExchangeJudge::endingText(ExchangeEnding ending) const
{
    ExchangeResult result;
    result.ending = ending;
    if (const std::optional<EndingBox> message = engineMessage(result)) return message->text;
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
    if (operation_ == ExchangeOperation::WRITE) misses_ = 0;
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
    if (!running()) return std::nullopt;
    if (operation_ == LINK_TEST) return end(cyclesText(), ExchangeEnding::CANCELLED);
    return end(CUT_SHORT_TEXT, ExchangeEnding::CANCELLED);
}

}  // namespace taxi
