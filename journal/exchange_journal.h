// The journal as a program's exchanges with a meter use it. A program's entry makes one, and each
// exchange begins its record before the first frame goes out and finishes it with its ending. It
// fills in what every record of the program shares (the times, the program and its version, the
// user and the computer) and turns every failure into the operator's words with the journal's
// path. The rule that ties the two together: a command that changes what the meter holds does not
// start without its record; the others go on without one, with a warning.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "journal/journal.h"
#include "journal/journal_location.h"

namespace taxi {

// Who writes the records: the same for each record of one run of a program.
struct ProgramIdentity {
    std::string program;  // "taxiprog", "taxiprog-cli"
    std::string version;
    std::string osUser;
    std::string host;
};

// Write, restore, the clock and the passwords change what the meter holds; read, verify and the
// link test do not.
bool changesTheMeter(RecordCommand command);

class ExchangeJournal {
public:
    using Clock = std::function<std::int64_t()>;  // now, UTC ms

    // The journal at location, opened for writing with the first record (a program that never
    // talks to a meter never opens it), the program's own folder made for it when it is missing.
    // While it cannot be opened, each record tries again: a journal freed (disk space made, a file
    // put back) takes the next record.
    ExchangeJournal(JournalLocation location, ProgramIdentity identity, Clock clock);
    // No journal at all (taxiprog-cli --no-journal): nothing is recorded and nothing refused.
    static ExchangeJournal none();

    ExchangeJournal(ExchangeJournal&&) noexcept;
    ExchangeJournal& operator=(ExchangeJournal&&) noexcept;
    ~ExchangeJournal();

    bool keepsRecords() const { return keeps_; }
    // The journal's file as messages name it (UTF-8); "" when there is none.
    std::string pathText() const;

    // The journal opened now, as the first record would open it: "" when it opens (or there is no
    // journal at all), else why not, in begin's words. A change asks this before its prompts, so
    // that nobody types a password for a command the journal would refuse.
    std::string whyItCannotOpen();
    // Opens a record with what is known before the exchange: its start filled in with the time,
    // the program and who ran it. Its number, or why not: "Журнал работ «…»: <reason>".
    JournalResult<std::int64_t> begin(RecordStart start);
    // Closes it with its ending and the time; "" or why not, in the same words.
    JournalStatus finish(std::int64_t number, RecordEnd end);
    // One record as it is stored; nothing when no record has the number.
    JournalResult<std::optional<JournalRecord>> record(std::int64_t number);

private:
    ExchangeJournal() = default;
    // The journal open, or why it is not, opened again when it was not.
    std::string reopenIfClosed();
    std::string failureOf(const std::string& reason) const;

    bool keeps_ = false;
    JournalLocation location_;
    ProgramIdentity identity_;
    Clock clock_;
    std::optional<Journal> journal_;
};

// What a program says when its journal takes no record (the text begin gave):
// a change is refused, before anything reaches the line,
std::string changeRefusedText(const std::string& journalFailure);
// and an exchange that changes nothing goes on without its record.
std::string goesOnUnrecordedText(const std::string& journalFailure);

}  // namespace taxi
