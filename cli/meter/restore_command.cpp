#include "cli/meter/restore_command.h"

#include <array>
#include <string_view>

#include "cli/common/terminal.h"
#include "cli/common/terminal_texts.h"
#include "cli/meter/command_record.h"
#include "cli/meter/recorded_write.h"
#include "data/block_compare.h"
#include "data/write_limits.h"
#include "journal/journal_text.h"

namespace taxi::cli {

namespace {

std::string recordName(std::int64_t number) { return "запись " + std::to_string(number); }

// The block the meter held before record number's write, from the journal; nothing, with outcome
// set, when the journal does not open, has no such record, or the record knows no such block.
std::optional<DeviceData> blockBeforeRecord(Session& session, std::int64_t number, std::optional<DeviceData>& after,
                                            std::string& recordPort, Outcome& outcome)
{
    const JournalResult<std::optional<JournalRecord>> found = session.journal.record(number);
    if (!found) {
        session.reason = found.failure;
        outcome = endWith(session, ExitCode::BAD_USAGE, found.failure);
        return std::nullopt;
    }
    if (!*found.value) {
        outcome = endWith(session, ExitCode::BAD_USAGE, "В журнале работ нет записи " + std::to_string(number));
        return std::nullopt;
    }
    const JournalRecord& record = **found.value;
    const std::optional<DeviceData> before =
        record.start.blockBefore ? deviceDataOf(*record.start.blockBefore) : std::nullopt;
    if (!before) {
        session.reason = "прежние настройки неизвестны";
        outcome = endWith(session, ExitCode::BAD_USAGE,
                          "Запись " + std::to_string(number) + " (" + commandTextOf(record.start) +
                              ") не хранит настроек, которые таксометр держал до нее: восстанавливать нечего");
        return std::nullopt;
    }
    const std::optional<JournalBlock>& later =
        record.end && record.end->blockRead ? record.end->blockRead : record.start.blockSent;
    if (later) after = deviceDataOf(*later);
    recordPort = portText(record.start);
    return before;
}

bool isYes(std::string_view answer)
{
    constexpr std::array<std::string_view, 10> YES = {"да", "Да", "ДА", "д", "Д", "yes", "Yes", "YES", "y", "Y"};
    for (const std::string_view word : YES)
        if (answer == word) return true;
    return false;
}

}  // namespace

Outcome runRestore(Session& session)
{
    Outcome outcome;
    const std::int64_t number = session.options.restoreRecord;
    std::optional<DeviceData> after;
    std::string recordPort;
    const std::optional<DeviceData> before = blockBeforeRecord(session, number, after, recordPort, outcome);
    if (!before) return outcome;
    if (const std::optional<std::string> refusal = writeRefusalText(*before))
        return endWith(session, ExitCode::BAD_USAGE, *refusal);
    // Nothing is sent that nobody confirmed: a script says --yes, an operator answers on the terminal.
    AskOnTerminal ask;
    if (!session.options.yes) {
        ask = controllingTerminalQuestion();
        if (!ask)
            return endWith(session, ExitCode::BAD_USAGE,
                           "Восстановление подтверждается на терминале; в сценарии задайте --yes");
    }
    if (!takeAccessPassword(session, outcome)) return outcome;
    choosePort(session);
    // The meter it goes to is the one on the port chosen now; a record made on another port may
    // be of another meter, which the lines shown below tell.
    if (!recordPort.empty() && recordPort != session.port->label())
        session.explain("Запись " + std::to_string(number) + " сделана на порту " + recordPort);

    const BackupRead backup = readBeforeWriting(session, outcome);
    if (!backup.done) return outcome;
    const std::string sentName = "до записи " + std::to_string(number);
    if (backup.before) {
        const std::vector<LineDifference> differences = differingLines(*backup.before, *before);
        if (differences.empty())
            return endWith(session, ExitCode::SUCCESS,
                           "Таксометр уже держит настройки, бывшие до записи " + std::to_string(number) +
                               ": записывать нечего");
        session.print(differencesText(differences, "таксометр", sentName));
    } else if (after) {
        // Not read first: what the record changed, to be undone.
        session.print(differencesText(differingLines(*after, *before), "после " + recordName(number), sentName));
    }
    if (ask) {
        const std::optional<std::string> answer =
            ask("taxiprog-cli: записать в таксометр " + session.port->label() + " настройки, бывшие до записи " +
                std::to_string(number) + "? [да/нет] ");
        if (!answer || !isYes(*answer))
            return endWith(session, ExitCode::CANCELLED, "Восстановление отменено: таксометр не изменен");
    }

    WriteJob job;
    job.block = *before;
    job.start = recordStartOf(session, RecordCommand::RESTORE);
    job.before = backup.before;
    job.sameText = "Проверено: таксометр держит настройки, бывшие до записи " + std::to_string(number);
    job.differentText = "После восстановления таксометр отличается от настроек до записи " + std::to_string(number);
    job.sentName = sentName;
    job.sentKey = "record";
    job.tellChangesAhead = false;  // shown above, before the question
    job.prefix = "Восстановление настроек, бывших до записи " + std::to_string(number) + "\n";
    Outcome restored = recordedWrite(session, job);
    restored.fields["restoredFrom"] = number;
    if (outcome.fields.contains("backupRecord")) restored.fields["backupRecord"] = outcome.fields["backupRecord"];
    return restored;
}

}  // namespace taxi::cli
