// The commands that talk to the meter, each the window program's command with the prompts
// answered from the command line, the environment or the terminal.
#include <algorithm>

#include "cli/meter/meter_commands.h"
#include "cli/common/core_records.h"
#include "cli/common/json_text.h"
#include "cli/meter/output_check.h"
#include "cli/meter/read_output.h"
#include "cli/common/terminal.h"
#include "data/data_list.h"
#include "data/russian_plural.h"
#include "data/write_limits.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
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

// What write and verify start from: the command's file and the access password, the port
// chosen; nothing, with outcome set, when either is missing, or when a write's block holds a
// value the line would change.
std::optional<DeviceData> fileForTheMeter(Session& session, Outcome& outcome, bool toBeWritten)
{
    const std::optional<DeviceData> file = loadFileForTheMeter(session, session.options.operands[0], outcome);
    if (!file) return std::nullopt;
    if (const std::optional<std::string> refusal = writeRefusalText(*file); refusal && toBeWritten) {
        outcome = endWith(session, ExitCode::BAD_USAGE, *refusal);
        return std::nullopt;
    }
    if (!takeAccessPassword(session, outcome)) return std::nullopt;
    choosePort(session);
    return file;
}

// The meter read and compared with the file, line by line of the list; whenSame, if any, is said
// just before the verdict when they are the same.
Outcome meterAgainstFile(Session& session, const DeviceData& file, const std::string& sameText,
                         const std::string& differentText, const char* whenSame = nullptr)
{
    Outcome outcome;
    const std::optional<DeviceData> meter = readMeterBlock(session, outcome);
    if (!meter) return outcome;
    if (whenSame && differingLines(*meter, file).empty()) session.say(whenSame);
    outcome = compareBlocks(session, *meter, file, METER_AGAINST_FILE, sameText, differentText);
    outcome.fields["block"] = blockJson(*meter);
    return outcome;
}

}  // namespace

Outcome runRead(Session& session)
{
    Outcome outcome;
    std::string unnamed;
    const std::optional<ReadOutput> output = readOutputOf(session.options, portChoiceOf(session.options, session.core.line), unnamed);
    if (!unnamed.empty()) return endWith(session, ExitCode::BAD_USAGE, unnamed);
    if (output)
        if (const std::optional<std::string> why = whyReadOutputRefused(*output)) {
            session.reason = *why;
            return endWith(session, ExitCode::BAD_USAGE,
                           std::string(SAVE_FAILED_TEXT) + ": «" + output->path + "»: " + *why);
        }
    if (!takeAccessPassword(session, outcome)) return outcome;
    choosePort(session);
    const std::optional<DeviceData> block = readMeterBlock(session, outcome);
    if (!block) return outcome;
    outcome.fields["block"] = blockJson(*block);
    if (output) return savedOutput(session, *block, *output, outcome);
    if (!session.options.json)
        for (int i = 0; i < DATA_LINE_COUNT; ++i) session.print(dataListLineText(*block, i).value_or(""));
    session.say(READ_DONE_TEXT);
    return outcome;
}

Outcome runWrite(Session& session)
{
    Outcome outcome;
    const std::optional<DeviceData> file = fileForTheMeter(session, outcome, true);
    if (!file) return outcome;
    session.core.block = *file;
    // One bar for the write and its read-back: the write takes 140 ticks, the read 14.
    if (!session.options.noVerify) session.spanProgress(0, 90);
    const ExchangeResult result = runConsoleExchange(ExchangeOperation::WRITE, session.core, session.io);
    const bool done = result.ending == ExchangeEnding::SUCCESS;
    // Nine misses at tariff 1 end the write as done, yet no tariff reached the meter; the
    // read-back then shows which lines differ.
    const bool ranToItsEnd = done || result.ending == ExchangeEnding::TARIFFS_NOT_TAKEN;
    // With the read-back, the write is called done only once the meter is seen to hold the file:
    // a log searched for the success line must not count a meter the read-back failed.
    if (done && session.options.noVerify) session.say(WRITE_DONE_TEXT);
    outcome = exchangeOutcome(session, result);
    if (ranToItsEnd && !session.options.noVerify) {
        session.spanProgress(90, 100);
        outcome = meterAgainstFile(session, *file, "Проверено: таксометр держит записанное",
                                   "После записи таксометр отличается от файла", done ? WRITE_DONE_TEXT : nullptr);
    }
    // A write that did not end as done says what the meter took and what it may hold; a done one
    // took every line.
    if (!done) {
        outcome.fields["written"] = result.writtenLines;
        outcome.fields["unconfirmed"] = result.unconfirmedLines;
    }
    return outcome;
}

Outcome runVerify(Session& session)
{
    Outcome outcome;
    const std::optional<DeviceData> file = fileForTheMeter(session, outcome, false);
    if (!file) return outcome;
    return meterAgainstFile(session, *file, "Таксометр совпадает с файлом", "Таксометр отличается от файла");
}

Outcome runMeterCommand(Session& session, const MeterCommandRow& command)
{
    Outcome outcome;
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
    const ExchangeResult result = runConsoleExchange(command.operation, session.core, session.io);
    const std::string told = toldText(command, result.ending, session.core.reply);
    if (result.ending == ExchangeEnding::SUCCESS) return endWith(session, ExitCode::SUCCESS, told);
    outcome = exchangeOutcome(session, result);
    // The window's date and time command says so after every failed exchange, Cancel too.
    if (!told.empty()) session.say(told);
    return outcome;
}

Outcome runTest(Session& session)
{
    Outcome outcome;
    if (!takeAccessPassword(session, outcome)) return outcome;
    choosePort(session);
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
    return outcome;
}

}  // namespace taxi::cli
