// The whole simulated meter: its receiver, its state, and the faults that bend its answers.
// It has no clock and no line of its own: the caller hands it bytes with their arrival time
// and sends what it returns, so the same meter runs on a pty and inside a unit test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/fault_switches.h"
#include "sim/frame_receiver.h"
#include "sim/meter_model.h"

namespace taxi::sim {

// Bytes to send, delayMs after the request (first piece) or after the piece before.
struct Piece {
    Bytes bytes;
    int delayMs = 0;
};

// The answer to one request.
struct Transmission {
    std::vector<Piece> pieces;
    bool endless = false;  // after the pieces, keep sending the same bytes until the next request
    int trickleMs = 0;     // when set, the bytes go one at a time, trickleMs apart, until the next request
};

struct Reception {
    std::vector<Transmission> answers;  // one per request that is answered
    bool requestArrived = false;        // a request came in: an endless stream stops
    bool gone = false;                  // the device goes away now
};

class SimulatedMeter {
public:
    MeterState state;
    FaultSwitches faults;

    SimulatedMeter();

    Reception receive(const std::uint8_t* bytes, std::size_t n, long long nowMs);

private:
    bool leftUnanswered(const Bytes& frame) const;
    bool refusedByFault(std::uint8_t command, std::uint8_t code) const;
    Bytes bend(Bytes answer) const;
    Transmission deliver(Bytes answer) const;

    FrameReceiver receiver_;
    int requests_ = 0;  // well-formed requests heard
    int answered_ = 0;
};

}  // namespace taxi::sim
