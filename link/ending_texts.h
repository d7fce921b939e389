// What an exchange's ending says to the operator, the same words in the window program and in
// taxiprog-cli: the engine's own message of each ending, how the misses before "no answer" failed,
// and the report of a write that the meter took only part of.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/exchange_ending.h"

namespace taxi {

struct MeterCommandRow;
struct Reply;

// A message box's text and caption.
struct EndingBox {
    std::string text;
    std::string caption;
};

// The engine's own message of the ending: no answer (with how the misses failed as its second
// line, when they were answers), shift open, a refusal, bad data, the port lost. Nothing for the
// endings the engine tells nothing of (success, Cancel, a port given up, a read's other code, the
// tariffs not taken, an unexpected answer), which the commands tell themselves.
std::optional<EndingBox> engineMessage(const ExchangeResult& result);

// What a command tells after its exchange ended so (messageAfter), in words: after a success
// whose answer holds a number, the text and that number, a space between; empty when it tells
// nothing.
std::string toldText(const MeterCommandRow& row, ExchangeEnding ending, const Reply& reply);

// The second line of "no answer" for a last miss of this kind; empty for plain silence.
std::string missText(ReplyFault fault, const std::string& failure);

// A write that ended without success after the meter had acknowledged a request: the meter holds
// part of the new block and part of the old.
bool isPartialWrite(const ExchangeResult& result);

// Why a partial write stopped, in the words of its ending: the engine's message, or Cancel's.
std::string partialWriteCause(const ExchangeResult& result);

// "Таксометр принял строки: 1–5; не подтверждена: 6, 15, 17".
std::string takenLinesText(const ExchangeResult& result);

// "Таксометр записан частично", its cause, the lines taken: the window program's one box.
std::string partialWriteText(const ExchangeResult& result);

// "1–6, 15, 17": list-line numbers in order, runs of three or more joined.
std::string lineNumbersText(const std::vector<int>& lines);

}  // namespace taxi
