// The simulated meter as the scripted meter of a MemoryLine, so that a core test can run a
// whole exchange against the same meter the pty tests use, without a pty or a clock.
// A target that includes this links taxi_sim as well as taxi_test_support.
//
//     taxi::sim::SimulatedMeter meter;            // recognisable block, empty password
//     meter.faults.silentCommands.insert(0x67);   // or any other fault switch
//     taxi::test::MemoryLine line;
//     taxi::test::answerWithModel(line, meter);
//
// Each written frame reaches the meter 100 ms after the one before it, so its receiver sees
// every frame as a request of its own. A late answer or a split one becomes pieces with the
// same gaps; an endless answer becomes an endless stream, until the next clear. The line's
// clock moves only with the collection's pauses, so an answer later than a collection lasts
// is never collected: the next send's clear drops it, as it drops a real late answer.
#pragma once

#include <memory>

#include "sim/simulated_meter.h"
#include "tests/support/memory_line.h"

namespace taxi::test {

inline void answerWithModel(MemoryLine& line, sim::SimulatedMeter& meter)
{
    auto arrivalMs = std::make_shared<long long>(0);
    line.meter = [&line, &meter, arrivalMs](const Bytes& frame) -> Bytes {
        *arrivalMs += 100;
        const sim::Reception reception = meter.receive(frame.data(), frame.size(), *arrivalMs);
        for (const sim::Transmission& t : reception.answers) {
            if (t.endless) {
                Bytes all;
                for (const sim::Piece& p : t.pieces) all.insert(all.end(), p.bytes.begin(), p.bytes.end());
                line.streamForever(all);
                continue;
            }
            std::vector<MemoryLine::Piece> pieces;
            for (const sim::Piece& p : t.pieces) pieces.push_back({p.bytes, p.delayMs});
            line.queuePieces(pieces);
        }
        return {};
    };
}

}  // namespace taxi::test
