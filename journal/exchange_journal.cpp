#include "journal/exchange_journal.h"

#include "files/paths.h"

namespace taxi {

bool changesTheMeter(RecordCommand command)
{
    switch (command) {
    case RecordCommand::WRITE:
    case RecordCommand::RESTORE:
    case RecordCommand::CLOCK:
    case RecordCommand::PASSWORD: return true;
    case RecordCommand::READ:
    case RecordCommand::VERIFY:
    case RecordCommand::LINK_TEST: return false;
    }
    return true;
}

ExchangeJournal::ExchangeJournal(JournalLocation location, ProgramIdentity identity, Clock clock)
    : keeps_(true), location_(std::move(location)), identity_(std::move(identity)), clock_(std::move(clock))
{
    // Named as a whole path in every message: the operator may look for it from anywhere.
    std::error_code error;
    if (!location_.path.empty())
        if (std::filesystem::path absolute = std::filesystem::absolute(location_.path, error); !error)
            location_.path = std::move(absolute);
}

ExchangeJournal ExchangeJournal::none() { return ExchangeJournal(); }

ExchangeJournal::ExchangeJournal(ExchangeJournal&&) noexcept = default;
ExchangeJournal& ExchangeJournal::operator=(ExchangeJournal&&) noexcept = default;
ExchangeJournal::~ExchangeJournal() = default;

std::string ExchangeJournal::pathText() const { return utf8FromPath(location_.path); }

std::string ExchangeJournal::failureOf(const std::string& reason) const
{
    if (location_.path.empty()) return "Журнал работ не найден: " + reason;
    return "Журнал работ «" + pathText() + "»: " + reason;
}

std::string ExchangeJournal::reopenIfClosed()
{
    if (journal_) return {};
    if (location_.path.empty()) return failureOf(location_.failure);
    // The program's own folder in the user's data folder is made as needed (on a fresh account
    // not even ~/.local/share is there); a folder the operator named must be there already.
    if (location_.ownFolder) {
        std::error_code error;
        std::filesystem::create_directories(location_.path.parent_path(), error);
    }
    JournalResult<Journal> opened = Journal::open(location_.path, JournalAccess::WRITE);
    if (!opened) return failureOf(opened.failure);
    journal_.emplace(std::move(*opened.value));
    return {};
}

std::string ExchangeJournal::whyItCannotOpen() { return keeps_ ? reopenIfClosed() : std::string(); }

JournalResult<std::int64_t> ExchangeJournal::begin(RecordStart start)
{
    if (!keeps_) return {std::nullopt, "записи в журнал работ отключены"};
    if (std::string failure = reopenIfClosed(); !failure.empty()) return {std::nullopt, failure};
    start.startedAtMs = clock_();
    start.program = identity_.program;
    start.programVersion = identity_.version;
    start.osUser = identity_.osUser;
    start.host = identity_.host;
    JournalResult<std::int64_t> number = journal_->beginRecord(start);
    if (!number) return {std::nullopt, failureOf(number.failure)};
    return number;
}

JournalStatus ExchangeJournal::finish(std::int64_t number, RecordEnd end)
{
    if (!journal_) return {failureOf("журнал закрыт")};
    end.endedAtMs = clock_();
    const JournalStatus status = journal_->finishRecord(number, end);
    if (!status) return {failureOf(status.failure)};
    return status;
}

JournalResult<std::optional<JournalRecord>> ExchangeJournal::record(std::int64_t number)
{
    if (!keeps_) return {std::nullopt, "записи в журнал работ отключены"};
    if (std::string failure = reopenIfClosed(); !failure.empty()) return {std::nullopt, failure};
    JournalResult<std::optional<JournalRecord>> found = journal_->record(number);
    if (!found) return {std::nullopt, failureOf(found.failure)};
    return found;
}

std::string changeRefusedText(const std::string& journalFailure)
{
    return journalFailure + "\nБез записи в журнале работ таксометр не меняется: команда не выполнена";
}

std::string goesOnUnrecordedText(const std::string& journalFailure)
{
    return journalFailure + "\nОбмен идет без записи в журнал работ";
}

}  // namespace taxi
