// taxiprog-cli: the meter operations of the window program from a terminal or a script.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "cli/common/cli_options.h"
#include "cli/common/command_ending.h"
#include "cli/commands.h"
#include "cli/fleet/fleet_command.h"
#include "cli/common/core_records.h"
#include "cli/common/json_text.h"
#include "cli/out_of_memory.h"
#include "cli/common/progress_bar.h"
#include "cli/serial_line.h"
#include "cli/common/terminal.h"
#include "files/paths.h"
#include "files/ports_section.h"
#include "files/settings_file.h"
#include "journal/journal_process.h"
#include "link/default_serial_backend.h"
#include "link/line_trace.h"
#include "link/serial_port.h"

namespace {

using namespace taxi::cli;

// The summary with --json, and the exit status. What went to standard output must have
// arrived: a result that a full disk or a closed pipe swallowed is no success.
int finish(const CliOptions& options, Ending ending)
{
    if (options.json) writeStandardOutput(summaryLine(summaryOf(options, ending)) + "\n");
    if (!standardOutputWritten()) {
        writeStandardError("taxiprog-cli: стандартный вывод не записан\n");
        const ExitCode code = ending.outcome.code;
        if (code == ExitCode::SUCCESS || code == ExitCode::DIFFERENCES) ending.outcome.code = ExitCode::BAD_USAGE;
    }
    return exitStatus(ending.outcome.code);
}

int badUsage(const ParsedCommandLine& parsed)
{
    const std::string command = commandName(parsed.options.command);
    writeStandardError("taxiprog-cli: " + parsed.error + "\nСправка: taxiprog-cli " +
                       (command.empty() ? "" : command + " ") + "--help\n");
    Ending ending;
    ending.outcome.code = ExitCode::BAD_USAGE;
    ending.message = parsed.error;
    return finish(parsed.options, ending);
}

// The help or the version; with --json on standard error, as everything but the summary.
int helpOrVersion(const CliOptions& options)
{
    const std::string text = options.version ? versionText() : commandHelp(options.command);
    (options.json ? writeStandardError : writeStandardOutput)(text);
    Ending ending;
    if (options.version) ending.message = text.substr(0, text.find('\n'));
    return finish(options, ending);
}

// --journal, else TAXIPROG_JOURNAL, else the user's data folder.
taxi::JournalLocation journalLocationOf(const CliOptions& options)
{
    if (options.journal.path) return {taxi::pathFromUtf8(*options.journal.path), {}, false};
    return taxi::journalLocation(taxi::journalEnvironmentOfProcess());
}

taxi::ProgramIdentity programIdentity()
{
    const std::string version = versionText();
    return {"taxiprog-cli", version.substr(version.find(' ') + 1, version.find('\n') - version.find(' ') - 1),
            taxi::processUserName(), taxi::hostName()};
}

std::optional<std::string> environmentPassword()
{
    const char* value = std::getenv(PASSWORD_VARIABLE);
    if (!value) return std::nullopt;
    return std::string(value);
}

int run(const CliOptions& options)
{
    ProgressBar bar(writeStandardError, standardErrorColumns);
    ConsoleIo io;
    io.cancelRequested = cancelRequested;
    io.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const bool showBar = !options.quiet && standardErrorIsTerminal();
    if (showBar) {
        io.showProgress = [&bar](const std::string& caption, int position) { bar.show(caption, position); };
        io.clearProgress = [&bar] { bar.clear(); };
    }
    PasswordSources passwords{options.passwordFile, environmentPassword(), controllingTerminalPrompt()};

    // The devices the working file's [PORTS] names, as the window program reads them: again at
    // every open. The tool's working file is the one in the current directory.
    const taxi::WorkingFile workingFile;
    const auto lineFor = [workingFile](const std::optional<std::string>& device,
                                       const std::optional<std::filesystem::path>& trace) {
        return toolSerialLine(
            device,
            [workingFile] { return taxi::readPortsSection(taxi::workingFilePath(workingFile), taxi::MAX_PORT_NUMBER); },
            trace);
    };
    const std::optional<std::filesystem::path> trace = taxi::pathFromEnvironment(taxi::LINE_TRACE_VARIABLE);
    // The workshop journal of the command's exchanges, opened with the first record; a fleet's
    // meters each open their own, so that each records from its own thread.
    const auto journalFor = [&options] {
        return options.noJournal ? taxi::ExchangeJournal::none()
                                 : taxi::ExchangeJournal(journalLocationOf(options), programIdentity(), taxi::utcNowMs);
    };
    // A fleet's meters, each on a line of its own opened on a thread of its own.
    if (namesAFleet(options)) {
        const std::shared_ptr<void> linesReady = taxi::serialLinesForThreads();
        return runFleet(options, {passwords, lineFor, trace, journalFor});
    }
    Session session(options, io, passwords);
    if (usesSerialLine(options.command)) session.core.line = lineFor(options.device, trace);
    session.journal = journalFor();
    if (showBar) session.spanProgress = [&bar](int from, int to) { bar.setSpan(from, to); };
    session.io.showMessage = [&session](const std::string& text) { session.say(text); };
    Outcome outcome = runCommand(session);
    taxi::closePort(session.core.line);
    return finish(options, {std::move(outcome), session.lastMessage(), session.port, session.reason});
}

}  // namespace

int main(int argc, char** argv)
{
    endOnOutOfMemory();
    cancelOnSignals();
    const ParsedCommandLine parsed = parseCommandLine(utf8Arguments(argc, argv));
    if (!parsed.error.empty()) return badUsage(parsed);
    if (parsed.options.help || parsed.options.version) return helpOrVersion(parsed.options);
    if (parsed.options.command == Command::TRACE) return runTrace(parsed.options);
    if (parsed.options.command == Command::JOURNAL)
        return runJournal(parsed.options, {taxi::journalEnvironmentOfProcess(), taxi::systemUtcOffset, taxi::utcNowMs()});
    return run(parsed.options);
}
