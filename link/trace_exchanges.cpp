#include "link/trace_exchanges.h"

#include "data/device_data.h"
#include "link/command_texts.h"
#include "link/exchange_engine.h"
#include "link/meter_command_table.h"
#include "link/link_names.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi {

namespace {

constexpr int TARIFF_1_MISSES_TAKEN_AS_DONE = 9;
constexpr const char* CUT_SHORT_TEXT = "Обмен прерван";
constexpr const char* READ_DONE_TEXT = "Считано из таксометра";

bool isWriteRequest(std::uint8_t command)
{
    return headerLineOfCommand(command).has_value() || tariffOfCommand(command).has_value();
}

// "в 1 цикле из 3", "в 2 циклах из 3".
std::string cyclesText(int found, int cycles)
{
    // The singular goes with 1, 21 and 31 but not with 11 or 111: 21 leaves 1 and 21 and takes it,
    // 11 leaves 1 and 11 and does not.
    const bool one = found % 10 == 1 && found % 100 != 11;
    return "Таксометр ответил в " + std::to_string(found) + (one ? " цикле из " : " циклах из ") +
           std::to_string(cycles);
}

}  // namespace

ExchangeJudge::Operation ExchangeJudge::operationOf(const TracedRequest& r)
{
    // Both operations send the same command, so only the linkTest flag tells them apart.
    if (r.command == CommandCode::READ_SETTINGS) return r.linkTest ? Operation::LINK_TEST : Operation::READ;
    if (isWriteRequest(r.command)) return Operation::WRITE;
    if (r.command == CommandCode::SET_DATE || r.command == CommandCode::SET_TIME) return Operation::DATE_TIME;
    if (meterCommandSending(r.command)) return Operation::SINGLE_REQUEST;
    return Operation::NONE;
}

// Reads, writes and date and time go on across different commands, so SET_DATE followed by
// SET_TIME is one exchange. A single request goes on only with its own command, and a link test
// only within its span.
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

TracedEnding ExchangeJudge::end(const std::string& text)
{
    // The name has to be taken before operation_ is cleared, or every ending would carry the
    // general one.
    TracedEnding ending{operationName(), text};
    operation_ = Operation::NONE;
    misses_ = cycles_ = found_ = 0;
    lastWasMiss_ = false;
    return ending;
}

std::optional<TracedEnding> ExchangeJudge::beforeRequest(const TracedRequest& r)
{
    std::optional<TracedEnding> cutShort;
    // atEnd also sets operation_ back to NONE, which lets the next test start the new operation in
    // the same call.
    if (operation_ != Operation::NONE && !continues(r)) cutShort = atEnd();
    if (operation_ == Operation::NONE && operationOf(r) != Operation::NONE) {
        operation_ = operationOf(r);
        // Taken from the first request only; later commands of a write do not update it, so
        // command_ is read for single requests alone.
        command_ = r.command;
        span_ = r.span;
    }
    return cutShort;
}

std::optional<TracedEnding> ExchangeJudge::afterAnswer(const TracedRequest& r)
{
    if (operation_ == Operation::NONE || !r.judged) return std::nullopt;
    // Set before answer or miss runs, because an ending reached there clears it again.
    lastWasMiss_ = !r.accepted;
    if (operation_ == Operation::LINK_TEST) {
        ++cycles_;
        if (r.accepted) ++found_;
        return std::nullopt;  // the link test goes on until it is cancelled
    }
    return r.accepted ? answer(r) : miss(r);
}

// A read, the single requests and the date and time count their misses over the whole exchange; a
// write counts them for each request, and nine at tariff 1 end it as done.
std::optional<TracedEnding> ExchangeJudge::miss(const TracedRequest& r)
{
    ++misses_;
    if (operation_ == Operation::WRITE && tariffOfCommand(r.command) == 0 && misses_ == TARIFF_1_MISSES_TAKEN_AS_DONE)
        return end(TARIFFS_NOT_TAKEN_TEXT);
    if (misses_ == EXCHANGE_MISSES_ALLOWED) return end(NO_ANSWER_TEXT);
    return std::nullopt;
}

std::optional<TracedEnding> ExchangeJudge::answer(const TracedRequest& r)
{
    const bool clock = operation_ == Operation::DATE_TIME;
    if (operation_ == Operation::READ)
        return end(r.code == ReplyCode::SETTINGS_FOLLOW ? READ_DONE_TEXT : WRONG_PASSWORD_TEXT);
    if (r.code == ReplyCode::SHIFT_OPEN) return end(SHIFT_OPEN_TEXT);
    if (clock && r.code == ReplyCode::INVALID_DATA) return end(BAD_DATA_TEXT);
    if (operation_ == Operation::SINGLE_REQUEST) return end(meterCommandSending(command_)->success.text);
    if (operation_ == Operation::WRITE) {
        misses_ = 0;
        if (tariffOfCommand(r.command) == TARIFF_COUNT - 1) return end(WRITE_DONE_TEXT);
        return std::nullopt;
    }
    // The date and time: an accepted date goes on to the time; any other code ends it silently.
    if (r.command == CommandCode::SET_DATE && r.code == ReplyCode::DATE_ACCEPTED) return std::nullopt;
    if (r.command == CommandCode::SET_TIME && r.code == ReplyCode::TIME_ACCEPTED) return end(CLOCK_SET_TEXT);
    return end(CLOCK_NOT_SET_TEXT);
}

std::vector<TracedEnding> ExchangeJudge::portRefused(const std::string& reason)
{
    // Only a retry after a miss opens the port again within an exchange; a refusal after an
    // answer belongs to the next one, and the exchange before it was cut short.
    std::vector<TracedEnding> endings;
    // After a miss the running operation stays open and the refusal becomes its own ending.
    // Otherwise it is closed here, and the refusal below goes under the general name.
    if (!lastWasMiss_)
        if (std::optional<TracedEnding> cutShort = atEnd()) endings.push_back(std::move(*cutShort));
    endings.push_back(end(std::string(PORT_NOT_OPEN_TEXT) + (reason.empty() ? "" : " " + reason)));
    return endings;
}

std::optional<TracedEnding> ExchangeJudge::atEnd()
{
    if (operation_ == Operation::NONE) return std::nullopt;
    // A link test has no verdict of its own, so its ending reports the tally, such as 2 answered
    // cycles out of 3.
    if (operation_ == Operation::LINK_TEST) return end(cyclesText(found_, cycles_));
    return end(CUT_SHORT_TEXT);
}

}  // namespace taxi
