#include "cli/meter/command_record.h"

#include "journal/exchange_journal.h"
#include "journal/exchange_outcome.h"

namespace taxi::cli {

RecordStart recordStartOf(const Session& session, RecordCommand command)
{
    RecordStart start;
    start.command = command;
    if (session.port) {
        start.portNumber = session.port->number;
        start.device = session.port->device.value_or("");
    }
    return start;
}

std::string recordMessage(const Session& session, const ExchangeResult& result, const MeterCommandRow& command)
{
    std::string message = endingMessage(result, command);
    const std::string& said = session.lastMessage();
    if (!said.empty() && message.find(said) == std::string::npos) message += (message.empty() ? "" : "\n") + said;
    return message;
}

namespace {

Outcome changeRefused(Session& session, const std::string& failure)
{
    session.reason = failure;
    return endWith(session, ExitCode::BAD_USAGE, changeRefusedText(failure));
}

}  // namespace

bool journalOpensForTheChange(Session& session, Outcome& outcome)
{
    const std::string failure = session.journal.whyItCannotOpen();
    if (failure.empty()) return true;
    outcome = changeRefused(session, failure);
    return false;
}

CommandRecord::CommandRecord(Session& session, const RecordStart& start, bool partOfAChange)
    : changes_(partOfAChange || changesTheMeter(start.command))
{
    if (!session.journal.keepsRecords()) return;
    const JournalResult<std::int64_t> begun = session.journal.begin(start);
    if (begun) {
        number_ = *begun.value;
        return;
    }
    failure_ = begun.failure;
    if (changes_) {
        refused_ = true;
        return;
    }
    if (session.journalWarned) return;
    session.journalWarned = true;
    session.explain(goesOnUnrecordedText(failure_));
}

Outcome CommandRecord::refusal(Session& session) const { return changeRefused(session, failure_); }

Outcome CommandRecord::finish(Session& session, RecordEnd end, Outcome outcome)
{
    if (!number_) return outcome;
    end.exitCode = exitStatus(outcome.code);
    finishStep(session, end);
    outcome.fields["record"] = *number_;
    return outcome;
}

void CommandRecord::finishStep(Session& session, const RecordEnd& end)
{
    if (!number_) return;
    const JournalStatus status = session.journal.finish(*number_, end);
    if (status || (!changes_ && session.journalWarned)) return;
    session.journalWarned = true;
    session.explain(status.failure + "\nЗапись " + std::to_string(*number_) + " журнала осталась незавершенной");
}

}  // namespace taxi::cli
