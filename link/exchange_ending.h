// How an exchange with the meter ended, as one value. The engine decides it from its states and
// the meter's reply codes; the window program and taxiprog-cli only present it.
#pragma once

#include <string>
#include <vector>

namespace taxi {

enum class ExchangeEnding {
    SUCCESS,            // the operation done; after a read the meter's block is in the reply
    NO_ANSWER,          // the last missed reply allowed
    PORT_REFUSED,       // the port did not open, and no port that opens was chosen instead
    WRONG_PASSWORD,     // a read answered with another code than the block's
    SHIFT_OPEN,         // the meter's shift is not closed: programming is forbidden
    BAD_DATA,           // the date or the time refused
    UNEXPECTED_ANSWER,  // the date or the time answered with a code the exchange does not take
    TARIFFS_NOT_TAKEN,  // a write ended on the ninth miss of tariff 1: header lines taken, no tariff
    CANCELLED,          // Cancel, Esc or Ctrl+C; also an exchange that never ran
};

// An ending with what its presentation needs.
struct ExchangeResult {
    ExchangeEnding ending = ExchangeEnding::CANCELLED;
    std::string portFailure;        // PORT_REFUSED: why the port did not open, in the operator's words
    std::vector<int> writtenLines;  // a write: the list lines (1..17) whose values the meter acknowledged
};

}  // namespace taxi
