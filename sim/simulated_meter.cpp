#include "sim/simulated_meter.h"

#include "link/transfer_layouts.h"

namespace taxi::sim {

namespace {

// The last byte is the checksum of all those before it. An empty answer has no such byte, and its
// size less one would wrap round.
void recomputeChecksum(Bytes& answer)
{
    if (answer.empty()) return;
    answer.back() = frameChecksum(answer.data(), answer.size() - 1);
}

// A meter that pads its header lines with zero bytes, not spaces: each line's trailing spaces
// in the read reply become zero bytes.
void padWithZeroBytes(Bytes& answer)
{
    if (answer.size() != READ_REPLY_LENGTH || answer[1] != ReplyCode::SETTINGS_FOLLOW) return;
    constexpr std::size_t HEADER_LINES_AT = 2;
    for (std::size_t line = 0; line < HEADER_LINE_COUNT; ++line) {
        const std::size_t start = HEADER_LINES_AT + line * HEADER_LINE_LENGTH;
        for (std::size_t at = start + HEADER_LINE_LENGTH; at > start && answer[at - 1] == ' '; --at) answer[at - 1] = 0;
    }
    recomputeChecksum(answer);
}

}  // namespace

SimulatedMeter::SimulatedMeter() { state.block = recognisableBlock(); }

// The current request is already counted here: with answerAfter at 2, requests 1 and 2 stay
// unanswered and the third is answered. frame[1] is the command byte.
bool SimulatedMeter::leftUnanswered(const Bytes& frame) const
{
    return faults.noAnswer || requests_ <= faults.answerAfter || faults.silentCommands.count(frame[1]) != 0;
}

// Applies only where the model accepted the date or time; a request it turned down keeps its own
// reply code.
bool SimulatedMeter::refusedByFault(std::uint8_t command, std::uint8_t code) const
{
    return (faults.refuseDate && command == CommandCode::SET_DATE && code == ReplyCode::DATE_ACCEPTED) ||
           (faults.refuseTime && command == CommandCode::SET_TIME && code == ReplyCode::TIME_ACCEPTED);
}

// The faults that change what the meter says, as opposed to when it says it.
Bytes SimulatedMeter::bend(Bytes answer) const
{
    // Padding goes first because it knows the read reply by its full length, which a shortened
    // answer no longer has.
    if (faults.zeroPadded) padWithZeroBytes(answer);
    if (faults.shortRead > 0 && answer.size() > faults.shortRead) {
        answer.resize(faults.shortRead);
        recomputeChecksum(answer);
    }
    if (faults.markerT) {
        answer[1] = ReplyCode::NOT_A_REPLY;
        recomputeChecksum(answer);
    }
    // Has to stay last: a recomputed checksum after it would undo the damage. Wrapping from 255 to
    // 0 still gives a wrong byte.
    if (faults.badChecksum) ++answer.back();
    return answer;
}

Transmission SimulatedMeter::deliver(Bytes answer) const
{
    Transmission t;
    t.endless = faults.endless;
    t.trickleMs = faults.trickleMs;
    // A single byte cannot be split. Five bytes go as 2 and then 3, the second part splitMs after
    // the first.
    if (faults.splitMs > 0 && answer.size() > 1) {
        const auto half = static_cast<std::ptrdiff_t>(answer.size() / 2);
        t.pieces.push_back({Bytes(answer.begin(), answer.begin() + half), faults.lateMs});
        t.pieces.push_back({Bytes(answer.begin() + half, answer.end()), faults.splitMs});
    } else {
        t.pieces.push_back({std::move(answer), faults.lateMs});
    }
    return t;
}

Reception SimulatedMeter::receive(const std::uint8_t* bytes, std::size_t n, long long nowMs)
{
    Reception result;
    for (const Bytes& frame : receiver_.receive(bytes, n, nowMs)) {
        result.requestArrived = true;
        if (faults.goneAfter >= 0 && answered_ >= faults.goneAfter) {
            result.gone = true;
            return result;
        }
        ++requests_;
        if (leftUnanswered(frame)) continue;
        if (faults.shiftOpenAfter >= 0 && answered_ >= faults.shiftOpenAfter) state.shiftOpen = true;
        // Refused as a wrong access password is: the meter beeps and changes nothing.
        if (faults.refusedCommands.count(frame[1]) != 0 && !state.shiftOpen) {
            ++state.beeps;
            result.answers.push_back(deliver(bend(codeReply(ReplyCode::INVALID_DATA))));
            ++answered_;
            continue;
        }
        const MeterClock clockBefore = state.clock;
        const TariffRecord tariffBefore =
            faults.keptTariff > 0 ? state.block.tariffs[faults.keptTariff - 1] : TariffRecord{};
        std::optional<Bytes> answer = answerRequest(state, frame);
        if (!answer) continue;
        // A meter that takes the write of one tariff, says so, and keeps what it had.
        if (faults.keptTariff > 0 && frame[1] == tariffCommand(faults.keptTariff - 1))
            state.block.tariffs[faults.keptTariff - 1] = tariffBefore;
        if (refusedByFault(frame[1], (*answer)[1])) {
            state.clock = clockBefore;  // a refused date or time does not move the clock
            *answer = codeReply(ReplyCode::INVALID_DATA);
        }
        result.answers.push_back(deliver(bend(std::move(*answer))));
        ++answered_;
    }
    return result;
}

}  // namespace taxi::sim
