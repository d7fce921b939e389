// What a real line does to a meter's answers, switched on by name so that a test or the
// demo can ask for exactly the trouble it wants to see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "sim/meter_model.h"

namespace taxi::sim {

struct FaultSwitches {
    bool noAnswer = false;                   // no-answer
    int answerAfter = 0;                     // answer-after=N: the first N requests go unanswered
    std::set<std::uint8_t> silentCommands;   // silent=CODE: no answer to this command
    std::set<std::uint8_t> refusedCommands;  // refuse=CODE: this command refused as a wrong password is
    int lateMs = 0;                          // late=MS: every answer starts MS ms after the request
    int splitMs = 0;                         // split=MS: every answer in two halves, MS ms apart
    bool badChecksum = false;                // bad-checksum
    bool markerT = false;                    // marker-54: code byte 0x54, checksum still right
    bool refuseDate = false;                 // refuse-date: CommandCode::SET_DATE gets ReplyCode::INVALID_DATA
    bool refuseTime = false;                 // refuse-time: CommandCode::SET_TIME gets ReplyCode::INVALID_DATA
    std::size_t shortRead = 0;               // short-read=N: the read reply cut to N bytes
    bool endless = false;                    // endless: every answer repeats without end
    int trickleMs = 0;                       // trickle=MS: every answer one byte at a time, MS ms apart
    int goneAfter = -1;                      // gone-after=N: the device goes away at request N + 1
    int keptTariff = 0;                      // keep-tariff=N: writes of tariff N acknowledged, its amounts kept
    int shiftOpenAfter = -1;                 // shift-open-after=N: N requests answered, then the shift is open
    bool zeroPadded = false;                 // zero-padded: header lines read back padded with zero bytes
};

// Switches on one fault given as "name" or "name=value"; "shift-open" opens the meter's shift.
// False, with a message, for an unknown name or a value out of range.
bool setFault(FaultSwitches& faults, MeterState& state, std::string_view text, std::string& error);

// One line per fault switch, for --help.
std::string faultHelp();

}  // namespace taxi::sim
