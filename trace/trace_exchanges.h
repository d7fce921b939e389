// How the exchanges of a line trace ended, by the exchange engine's own rules: the operation that
// sends a request (operationSending), the ending a reply or a miss brings (endingAfter), and the
// ending in the words the program shows (the engine's message, else the command's in the command
// table). A trace holds no states, only requests and what came back, so this follows the
// requests; what the engine's rules cannot tell from them (a Cancel, a port that failed) it learns
// from the port's closing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/meter_command_table.h"

namespace taxi {

// One request of the trace as the engine judged it.
struct TracedRequest {
    std::uint8_t command = 0;
    int span = 0;           // which opening of the port it was sent in
    bool linkTest = false;  // sent by the link test, which sends many reads in one opening
    bool judged = true;     // false for the link test's second request, whose answer is never read
    bool accepted = false;  // a reply came that the program takes
    std::uint8_t code = 0;  // its code
};

struct TracedEnding {
    std::string operation;  // "чтение", "запись", "дата и время", "пароль СО", "проверка связи"
    std::string text;                                   // the program's words for the ending
    ExchangeEnding ending = ExchangeEnding::CANCELLED;  // as the engine would have it, where it tells
};

// The words of the endings that no engine message tells.
inline constexpr const char* CUT_SHORT_TEXT = "Обмен прерван";

class ExchangeJudge {
public:
    // Before a request is sent: the exchange it cannot belong to ends here, cut short.
    std::optional<TracedEnding> beforeRequest(const TracedRequest& request);
    // A read of the exchange turned out to be the link test's, when the next read went out in
    // the same opening of the port.
    void linkTestFound();
    // Its answer, or its miss: the ending when this decided the exchange.
    std::optional<TracedEnding> afterAnswer(const TracedRequest& request);
    // The operator cancelled while the request's answer was awaited.
    std::optional<TracedEnding> cancelled(const TracedRequest& request);
    // The port closed and no retry opened it again: the exchange ended there, cancelled, or on
    // the line's failure when lineFailure says why.
    std::optional<TracedEnding> portClosed(const std::string& lineFailure);
    // The port did not open and nothing followed: the exchange ends there.
    std::vector<TracedEnding> portRefused(const std::string& reason);
    // The trace is over: an exchange still going was cut short.
    std::optional<TracedEnding> atEnd();

    bool running() const { return operation_.has_value(); }
    // The exchange's last judged request was missed: a retry may open the port again.
    bool awaitingRetry() const { return running() && lastWasMiss_; }
    bool inLinkTest() const { return operation_ == LINK_TEST; }
    // The engine's operation of the exchange going on; NONE for the link test or none.
    ExchangeOperation engineOperation() const { return operation_.value_or(ExchangeOperation::NONE); }
    // Exchanges begun so far, this one included.
    int exchangesBegun() const { return begun_; }

private:
    // The link test runs no operation of the engine: its row in the command table has NONE.
    static constexpr ExchangeOperation LINK_TEST = ExchangeOperation::NONE;

    static std::optional<ExchangeOperation> operationOf(const TracedRequest& request);
    bool continues(const TracedRequest& request) const;
    std::string operationName() const;
    TracedEnding end(const std::string& text, ExchangeEnding ending);
    std::string endingText(ExchangeEnding ending) const;
    std::string cyclesText() const;
    std::optional<TracedEnding> miss(const TracedRequest& request);
    std::optional<TracedEnding> answer(const TracedRequest& request);

    // The exchange going on: nothing, the link test, or the operation of the engine it runs.
    std::optional<ExchangeOperation> operation_;
    int span_ = 0;
    int misses_ = 0;
    int cycles_ = 0;
    int found_ = 0;
    bool cycleCancelled_ = false;
    bool lastWasMiss_ = false;
    int begun_ = 0;
};

}  // namespace taxi
