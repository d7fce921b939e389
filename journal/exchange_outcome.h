// How an exchange with a meter goes into its journal record, the same for both programs: the
// journal's command of a meter command, the ending of the engine's result with the lines a write
// got acknowledged and those left unconfirmed, the words the program showed, and a link test's
// verdicts.
#pragma once

#include <optional>
#include <string>

#include "journal/journal_record.h"
#include "link/exchange_ending.h"
#include "link/meter_command_table.h"

namespace taxi {

RecordCommand recordCommandOf(MeterCommand command);
// Which password a password command sets; nothing for the other commands.
std::optional<PasswordKind> passwordKindOf(MeterCommand command);

// The journal's ending of an exchange's: a write that the meter took part of is partial, a
// refusal of the meter (a wrong password, the shift open, bad data) is refused, a lost device
// or an answer the exchange does not take is a failure.
RecordEnding recordEndingOf(const ExchangeResult& result);

// The record's end of an exchange: its ending, the message, and for a write the lines the meter
// acknowledged and the lines of the request on its way at the ending. The time, the exit code and
// the block read are the caller's to add.
RecordEnd recordEndOf(const ExchangeResult& result, std::string message);

// What the window program shows once the exchange has ended, as one text: the engine's own
// message, the partial write's box, what the command says after it ("Не получилось"); for an
// ending it shows nothing of (Cancel, a port given up), what happened.
std::string endingMessage(const ExchangeResult& result, const MeterCommandRow& command);

// A link test: the cycles judged and how many found the meter, and how it ended.
struct LinkTestVerdicts {
    int verdicts = 0;
    int answered = 0;
    bool portRefused = false;
    std::string portFailure;
};

// Done when the meter answered in every cycle judged, no answer when it missed one, cancelled
// when no cycle was judged; "Таксометр ответил в 2 циклах из 3".
RecordEnd linkTestEnd(const LinkTestVerdicts& test);
std::string linkTestText(int answered, int verdicts);

}  // namespace taxi
