// How an exchange with the meter ended, as one value. The engine decides it from its states and
// the meter's reply codes; the window program and taxiprog-cli only present it.
#pragma once

#include <string>
#include <vector>

#include "link/request_frame.h"

namespace taxi {

enum class ExchangeEnding {
    SUCCESS,            // the operation done; after a read the meter's block is in the reply
    NO_ANSWER,          // the last missed reply allowed
    PORT_REFUSED,       // the port did not open, and no port that opens was chosen instead
    PORT_LOST,          // the system said the device had gone (a pulled adapter): ended at once
    WRONG_PASSWORD,     // a read answered with another code than the block's
    SHIFT_OPEN,         // the meter's shift is not closed: programming is forbidden
    REFUSED,            // a write or a new password answered INVALID_DATA: most likely the access password
    BAD_DATA,           // the date or the time refused
    UNEXPECTED_ANSWER,  // the date or the time answered with a code the exchange does not take
    TARIFFS_NOT_TAKEN,  // a write ended on the ninth miss of tariff 1: header lines taken, no tariff
    CANCELLED,          // Cancel, Esc, the close box or Ctrl+C; also an exchange that never ran
};

// An ending with what its presentation needs.
struct ExchangeResult {
    ExchangeEnding ending = ExchangeEnding::CANCELLED;
    // PORT_REFUSED: why the port did not open, in the operator's words. PORT_LOST: the system's
    // reason. NO_ANSWER whose last request never went out: the system's reason for the write.
    std::string portFailure;
    std::string lostPort;           // PORT_LOST: the port, "COM1 (/dev/ttyUSB0)"
    std::vector<int> writtenLines;  // a write: the list lines (1..17) whose values the meter acknowledged
    // A write ended while its request was on its way: the lines that request carried besides those
    // acknowledged already. The meter may hold them or not.
    std::vector<int> unconfirmedLines;
    ReplyFault lastMiss = ReplyFault::NONE;  // NO_ANSWER: how the last miss failed
};

}  // namespace taxi
