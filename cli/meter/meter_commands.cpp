// The commands that talk to the meter, each the window program's command with the prompts
// answered from the command line, the environment or the terminal.
#include <algorithm>
#include <filesystem>

#include "cli/meter/meter_commands.h"
#include "cli/common/core_records.h"
#include "cli/common/json_text.h"
#include "cli/meter/command_record.h"
#include "cli/meter/output_check.h"
#include "cli/meter/read_output.h"
#include "cli/meter/recorded_write.h"
#include "cli/common/terminal.h"
#include "data/data_list.h"
#include "data/russian_plural.h"
#include "data/write_limits.h"
#include "files/ini_profile.h"
#include "files/paths.h"
#include "files/settings_file.h"
#include "journal/exchange_outcome.h"
#include "link/command_texts.h"
#include "link/ending_texts.h"
#include "link/link_test.h"
#include "link/local_clock.h"

namespace taxi::cli {

namespace {

const Sides METER_AGAINST_FILE{"таксометр", "файл", "meter", "file"};

// "в 1 цикле", "в 3 циклах": the prepositional case after a number.
std::string inCycles(int count) { return "в " + countText(count, "цикле", "циклах", "циклах"); }

Outcome savedOutput(Session& session, const DeviceData& block, const ReadOutput& to, Outcome outcome)
{
    const std::string& output = to.path;
    if (output == STANDARD_OUTPUT_NAME) {
        writeStandardOutput(settingsFileText(block));
        session.say("Считано из таксометра на стандартный вывод");
        return outcome;
    }
    // The save goes through a temporary file and a rename: no half-written file.
    bool nameTaken = false;
    if (const SaveResult saved = saveReadOutput(block, to, nameTaken); !saved) {
        session.reason = nameTaken ? "файл появился во время чтения; --force заменит его" : saveFailureReason(saved);
        const std::string because = session.reason.empty() ? "" : ": " + session.reason;
        Outcome failed =
            endWith(session, ExitCode::BAD_USAGE, std::string(SAVE_FAILED_TEXT) + ": «" + output + "»" + because);
        failed.fields = outcome.fields;
        return failed;
    }
    session.say("Считано из таксометра в файл «" + output + "»");
    return outcome;
}

const MeterCommandRow& readRow() { return meterCommand(MeterCommand::READ); }

// The file as a record names it: its absolute path, and the SHA-256 of the bytes loaded.
void nameFile(RecordStart& start, const std::string& path, const std::string& sha256)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(pathFromUtf8(path), error);
    start.settingsPath = error ? path : utf8FromPath(absolute);
    start.settingsSha256 = sha256;
}

// What write and verify start from: the command's file and the access password, the port
// chosen; nothing, with outcome set, when either is missing, or when a write's block holds a
// value the line would change. sha256 gets the digest of the file's bytes.
std::optional<DeviceData> fileForTheMeter(Session& session, Outcome& outcome, bool toBeWritten, std::string& sha256)
{
    const std::optional<DeviceData> file = loadFileForTheMeter(session, session.options.operands[0], outcome, &sha256);
    if (!file) return std::nullopt;
    if (const std::optional<std::string> refusal = writeRefusalText(*file); refusal && toBeWritten) {
        outcome = endWith(session, ExitCode::BAD_USAGE, *refusal);
        return std::nullopt;
    }
    if (toBeWritten && !journalOpensForTheChange(session, outcome)) return std::nullopt;
    if (!takeAccessPassword(session, outcome)) return std::nullopt;
    choosePort(session);
    return file;
}

}  // namespace

Outcome runRead(Session& session)
{
    Outcome outcome;
    std::string unnamed;
    const std::optional<ReadOutput> output =
        readOutputOf(session.options, portChoiceOf(session.options, session.core.line), unnamed);
    if (!unnamed.empty()) return endWith(session, ExitCode::BAD_USAGE, unnamed);
    if (output)
        if (const std::optional<std::string> why = whyReadOutputRefused(*output)) {
            session.reason = *why;
            return endWith(session, ExitCode::BAD_USAGE,
                           std::string(SAVE_FAILED_TEXT) + ": «" + output->path + "»: " + *why);
        }
    if (!takeAccessPassword(session, outcome)) return outcome;
    choosePort(session);
    CommandRecord record(session, recordStartOf(session, RecordCommand::READ));
    ExchangeResult result;
    const std::optional<DeviceData> block = readMeterBlock(session, outcome, &result);
    if (!block) return record.finish(session, recordEndOf(result, recordMessage(session, result, readRow())), outcome);
    outcome.fields["block"] = blockJson(*block);
    if (output) {
        outcome = savedOutput(session, *block, *output, outcome);
    } else {
        if (!session.options.json)
            for (int i = 0; i < DATA_LINE_COUNT; ++i) session.print(dataListLineText(*block, i).value_or(""));
        session.say(READ_DONE_TEXT);
    }
    RecordEnd end = recordEndOf(result, recordMessage(session, result, readRow()));
    end.blockRead = journalBlock(*block);
    return record.finish(session, end, outcome);
}

Outcome runWrite(Session& session)
{
    Outcome outcome;
    std::string sha256;
    const std::optional<DeviceData> file = fileForTheMeter(session, outcome, true, sha256);
    if (!file) return outcome;
    const BackupRead backup = readBeforeWriting(session, outcome);
    if (!backup.done) return outcome;
    WriteJob job;
    job.block = *file;
    job.start = recordStartOf(session, RecordCommand::WRITE);
    nameFile(job.start, session.options.operands[0], sha256);
    job.before = backup.before;
    job.readBack = !session.options.noVerify;
    job.sameText = "Проверено: таксометр держит записанное";
    job.differentText = "После записи таксометр отличается от файла";
    job.sentName = METER_AGAINST_FILE.secondName;
    Outcome written = recordedWrite(session, job);
    if (outcome.fields.contains("backupRecord")) written.fields["backupRecord"] = outcome.fields["backupRecord"];
    return written;
}

Outcome runVerify(Session& session)
{
    Outcome outcome;
    std::string sha256;
    const std::optional<DeviceData> file = fileForTheMeter(session, outcome, false, sha256);
    if (!file) return outcome;
    RecordStart start = recordStartOf(session, RecordCommand::VERIFY);
    nameFile(start, session.options.operands[0], sha256);
    CommandRecord record(session, start);
    std::optional<DeviceData> meter;
    ExchangeResult result;
    outcome = meterAgainst(session, *file, METER_AGAINST_FILE,
                           {"Таксометр совпадает с файлом", "Таксометр отличается от файла"}, &meter, &result);
    RecordEnd end = recordEndOf(result, recordMessage(session, result, readRow()));
    if (meter) {
        end.blockRead = journalBlock(*meter);
        if (outcome.code == ExitCode::DIFFERENCES) end.ending = RecordEnding::DIFFERENT;
    }
    return record.finish(session, end, outcome);
}

Outcome runMeterCommand(Session& session, const MeterCommandRow& command)
{
    Outcome outcome;
    // No prompt for a change the journal would refuse.
    if (changesTheMeter(recordCommandOf(command.command)) && !journalOpensForTheChange(session, outcome))
        return outcome;
    // As in the window: the new password first, then the access password, then the clock.
    std::optional<AccessPassword> fresh;
    if (command.carries == Carried::NEW_PASSWORD) {
        const char* prompt = cliCommand(command.command).newPasswordPrompt;
        fresh = session.sharedNewPassword;
        if (!fresh)
            fresh = chosenPassword(
                session, newPasswordFrom(session.options.newPasswordFile, session.passwords.ask, prompt), outcome);
        if (!fresh) return outcome;
    }
    if (!takeAccessPassword(session, outcome)) return outcome;
    choosePort(session);
    if (fresh) session.core.newPassword = *fresh;
    if (command.carries == Carried::CLOCK) session.core.clock = localClockTwoDigitYear();
    // The record says which password was set, never its value; of the clock, what was sent.
    RecordStart start = recordStartOf(session, recordCommandOf(command.command));
    start.passwordKind = passwordKindOf(command.command);
    if (command.carries == Carried::CLOCK) start.clockSent = clockSentText(session.core.clock);
    CommandRecord record(session, start);
    if (record.refused()) return record.refusal(session);
    const ExchangeResult result = runConsoleExchange(command.operation, session.core, session.io);
    const std::string told = toldText(command, result.ending, session.core.reply);
    if (result.ending == ExchangeEnding::SUCCESS) {
        outcome = endWith(session, ExitCode::SUCCESS, told);
    } else {
        outcome = exchangeOutcome(session, result);
        // The window's date and time command says so after every failed exchange, Cancel too.
        if (!told.empty()) session.say(told);
    }
    return record.finish(session, recordEndOf(result, recordMessage(session, result, command)), outcome);
}

Outcome runTest(Session& session)
{
    Outcome outcome;
    if (!takeAccessPassword(session, outcome)) return outcome;
    choosePort(session);
    CommandRecord record(session, recordStartOf(session, RecordCommand::LINK_TEST));
    const int cycles = session.options.cycles;
    const LinkTestEnd end = runConsoleLinkTest(cycles, session.core, session.io, [&](int cycle, bool found) {
        session.print("Цикл " + std::to_string(cycle) + ": " + (found ? METER_FOUND_TEXT : METER_SILENT_TEXT));
    });
    const int answered = static_cast<int>(std::count(end.verdicts.begin(), end.verdicts.end(), true));
    outcome.fields["cycles"] = end.verdicts;
    if (end.cancelled)
        outcome.code = ExitCode::CANCELLED;
    else if (end.portRefused)
        outcome.code = ExitCode::PORT_CLOSED;
    else if (answered < cycles)
        outcome.code = ExitCode::NO_ANSWER;
    if (end.portRefused) explainPortRefusal(session, end.portFailure);
    if (end.cancelled)
        session.say("Проверка связи отменена");
    else if (!end.portRefused)
        session.say("Таксометр ответил " + inCycles(answered) + " из " + std::to_string(cycles));
    RecordEnd recorded =
        linkTestEnd({static_cast<int>(end.verdicts.size()), answered, end.portRefused, end.portFailure});
    if (end.cancelled) recorded.ending = RecordEnding::CANCELLED;
    if (!end.portRefused) recorded.message = session.lastMessage();
    return record.finish(session, recorded, outcome);
}

}  // namespace taxi::cli
