// The workshop journal's record of one exchange of a taxiprog-cli command: begun before the
// exchange's first frame, finished with its ending, the words said and the command's exit code.
// A command that changes the meter does not start when the journal takes no record (exit 2, the
// journal's path and the reason said); the others go on after the run's one warning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/common/session.h"
#include "journal/journal_record.h"
#include "link/exchange_ending.h"
#include "link/meter_command_table.h"

namespace taxi::cli {

// A record's start with the session's port and device and the command.
RecordStart recordStartOf(const Session& session, RecordCommand command);

// What the record of an exchange says: the words the window program shows at that ending, then
// what the command said last when that is something more (a read-back's verdict, a file saved).
std::string recordMessage(const Session& session, const ExchangeResult& result, const MeterCommandRow& command);

// A change refused before its prompts when its journal does not open, as its record would be
// refused later; true when the change may go on.
bool journalOpensForTheChange(Session& session, Outcome& outcome);

class CommandRecord {
public:
    // Begins the record at once (nothing at all while the session keeps no journal). partOfAChange:
    // a read before a write, refused as the write would be.
    CommandRecord(Session& session, const RecordStart& start, bool partOfAChange = false);

    // The journal took no record of a change: the command must not start.
    bool refused() const { return refused_; }
    // The refusal said, as the command's outcome: exit 2, "reason" the journal's failure.
    Outcome refusal(Session& session) const;

    std::optional<std::int64_t> number() const { return number_; }

    // Finishes the record with end and the command's exit code; the outcome given back names the
    // record in the JSON summary ("record").
    Outcome finish(Session& session, RecordEnd end, Outcome outcome);
    // The same for an exchange that is one step of its command, which goes on: no exit code yet.
    void finishStep(Session& session, const RecordEnd& end);

private:
    std::optional<std::int64_t> number_;
    bool refused_ = false;
    bool changes_ = false;
    std::string failure_;
};

}  // namespace taxi::cli
