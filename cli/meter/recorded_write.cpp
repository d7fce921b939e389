#include "cli/meter/recorded_write.h"

#include "cli/common/json_text.h"
#include "cli/common/terminal_texts.h"
#include "cli/meter/command_record.h"
#include "data/block_compare.h"
#include "journal/exchange_outcome.h"
#include "link/command_texts.h"
#include "link/ending_texts.h"

namespace taxi::cli {

namespace {

// The bar's parts: a read takes 14 ticks, a write 140; with the read before and the read-back
// the three fill 0..8, 8..92 and 92..100.
constexpr int BACKUP_END = 8;
constexpr int BACKUP_END_WITHOUT_READ_BACK = 9;
constexpr int WRITE_END = 90;
constexpr int WRITE_END_AFTER_BACKUP = 92;

const MeterCommandRow& readRow() { return meterCommand(MeterCommand::READ); }
const MeterCommandRow& writeRow() { return meterCommand(MeterCommand::WRITE); }

// What the write will change, from the block just read: one line on standard error.
void tellChangesAhead(Session& session, const DeviceData& before, const DeviceData& sent, const std::string& sentName)
{
    const std::vector<LineDifference> differences = differingLines(before, sent);
    if (differences.empty()) {
        session.explain("Таксометр уже держит то, что записывается (" + sentName + ")");
        return;
    }
    std::vector<int> lines;
    for (const LineDifference& difference : differences) lines.push_back(difference.index + 1);
    session.explain("Перед записью таксометр отличается (" + sentName + ") в строках: " + lineNumbersText(lines));
}

}  // namespace

Outcome meterAgainst(Session& session, const DeviceData& block, const Sides& sides, const Verdicts& verdicts,
                     std::optional<DeviceData>* meter, ExchangeResult* result)
{
    Outcome outcome;
    const std::optional<DeviceData> read = readMeterBlock(session, outcome, result);
    if (meter) *meter = read;
    if (!read) return outcome;
    if (verdicts.whenSame && differingLines(*read, block).empty()) session.say(verdicts.whenSame);
    outcome = compareBlocks(session, *read, block, sides, verdicts.same, verdicts.different);
    outcome.fields["block"] = blockJson(*read);
    return outcome;
}

BackupRead readBeforeWriting(Session& session, Outcome& outcome)
{
    if (session.options.noBackup || !session.journal.keepsRecords()) return {true, std::nullopt};
    session.spanProgress(0, session.options.noVerify ? BACKUP_END_WITHOUT_READ_BACK : BACKUP_END);
    CommandRecord record(session, recordStartOf(session, RecordCommand::READ), true);
    if (record.refused()) {
        outcome = record.refusal(session);
        return {false, std::nullopt};
    }
    ExchangeResult result;
    const std::optional<DeviceData> meter = readMeterBlock(session, outcome, &result);
    if (!meter) {
        const std::string message = recordMessage(session, result, readRow());
        // The read's own words ("Неверный пароль доступа") are why, where its ending names no other.
        if (session.reason.empty()) session.reason = session.lastMessage();
        session.say("Запись не начата: таксометр не считан перед записью (--no-backup — без этого чтения)");
        outcome = record.finish(session, recordEndOf(result, message), outcome);
        return {false, std::nullopt};
    }
    RecordEnd end = recordEndOf(result, "Считано перед записью: прежние настройки таксометра");
    end.blockRead = journalBlock(*meter);
    record.finishStep(session, end);
    if (record.number()) {
        session.explain("Прежние настройки таксометра — в журнале работ, запись " + std::to_string(*record.number()));
        outcome.fields["backupRecord"] = *record.number();
    }
    return {true, meter};
}

Outcome recordedWrite(Session& session, const WriteJob& job)
{
    const bool backedUp = job.before.has_value();
    if (backedUp && job.tellChangesAhead) tellChangesAhead(session, *job.before, job.block, job.sentName);
    RecordStart start = job.start;
    start.blockSent = journalBlock(job.block);
    if (job.before) start.blockBefore = journalBlock(*job.before);
    CommandRecord record(session, start);
    if (record.refused()) return record.refusal(session);

    session.core.block = job.block;
    const int from = !backedUp ? 0 : job.readBack ? BACKUP_END : BACKUP_END_WITHOUT_READ_BACK;
    const int writeEnd = !job.readBack ? 100 : backedUp ? WRITE_END_AFTER_BACKUP : WRITE_END;
    session.spanProgress(from, writeEnd);
    const ExchangeResult result = runConsoleExchange(ExchangeOperation::WRITE, session.core, session.io);
    const bool done = result.ending == ExchangeEnding::SUCCESS;
    // Nine misses at tariff 1 end the write as done, yet no tariff reached the meter; the
    // read-back then shows which lines differ.
    const bool ranToItsEnd = done || result.ending == ExchangeEnding::TARIFFS_NOT_TAKEN;
    // With the read-back, the write is called done only once the meter is seen to hold the block:
    // a log searched for the success line must not count a meter the read-back failed.
    if (done && !job.readBack) session.say(WRITE_DONE_TEXT);
    Outcome outcome = exchangeOutcome(session, result);
    RecordEnd end = recordEndOf(result, {});
    std::string message = job.prefix + endingMessage(result, writeRow());
    if (ranToItsEnd && job.readBack) {
        session.spanProgress(writeEnd, 100);
        ExchangeResult readResult;
        std::optional<DeviceData> meter;
        outcome =
            meterAgainst(session, job.block, {"таксометр", job.sentName, "meter", job.sentKey},
                         {job.sameText, job.differentText, done ? WRITE_DONE_TEXT : nullptr}, &meter, &readResult);
        if (meter) {
            end.blockRead = journalBlock(*meter);
            end.ending = differingLines(*meter, job.block).empty() ? RecordEnding::DONE : RecordEnding::DIFFERENT;
            message += "\n" + session.lastMessage();
        } else {
            message += "\nПроверочное чтение не удалось: " + session.lastMessage();
        }
    }
    // A write that did not end as done says what the meter took and what it may hold; a done one
    // took every line.
    if (!done) {
        outcome.fields["written"] = result.writtenLines;
        outcome.fields["unconfirmed"] = result.unconfirmedLines;
    }
    end.message = message;
    return record.finish(session, end, outcome);
}

}  // namespace taxi::cli
