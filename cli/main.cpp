// taxiprog-cli: the meter operations of the window program from a terminal or a script.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/core_records.h"
#include "cli/help_texts.h"
#include "cli/json_text.h"
#include "cli/port_status.h"
#include "cli/progress_line.h"
#include "cli/serial_line.h"
#include "cli/terminal.h"
#include "link/serial_port.h"
#include "link/trace_from_environment.h"

namespace {

using namespace taxi::cli;

void printSummary(const CliOptions& options, ExitCode code, const std::string& message, const Outcome& outcome)
{
    if (!options.json) return;
    const std::string line = summaryLine({commandName(options.command), resultWord(code), message, outcome.fields});
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int badUsage(const ParsedCommandLine& parsed)
{
    const CliOptions& options = parsed.options;
    const std::string command = commandName(options.command);
    std::fprintf(stderr, "taxiprog-cli: %s\nСправка: taxiprog-cli %s--help\n", parsed.error.c_str(),
                 command.empty() ? "" : (command + " ").c_str());
    printSummary(options, ExitCode::BAD_USAGE, parsed.error, Outcome{});
    return exitStatus(ExitCode::BAD_USAGE);
}

std::optional<std::string> environmentPassword()
{
    const char* value = std::getenv(PASSWORD_VARIABLE);
    if (!value) return std::nullopt;
    return std::string(value);
}

// Why the port of an exchange did not open: it is tried once more, for the line's own reason.
std::string portRefusal(const CliOptions& options)
{
    const PortStatus status = probePort(options.port.value_or(1));
    const std::optional<std::string> device = options.device ? options.device : status.device;
    return "Порт " + std::to_string(status.number) + (device ? " (" + *device + ")" : "") + ": " +
           (status.opens ? "открылся при второй попытке" : status.reason);
}

int run(const CliOptions& options)
{
    cancelOnInterrupt();

    ProgressDisplay progress;
    ConsoleIo io;
    io.cancelRequested = interruptRequested;
    io.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    if (!options.quiet && standardErrorIsTerminal()) {
        io.showProgress = [&progress](const std::string& caption, int position) { progress.show(caption, position); };
        io.clearProgress = [&progress] { progress.clear(); };
    }
    PasswordSources passwords{options.passwordFile, environmentPassword(),
                              standardInputIsTerminal() ? AskWithoutEcho(askWithoutEcho) : AskWithoutEcho()};

    taxi::traceLineWhenAsked();
    std::optional<SerialLine> line;
    if (usesSerialLine(options.command)) line.emplace(options.device);

    Session session(options, io, passwords);
    session.io.showMessage = [&session](const std::string& text) { session.say(text); };
    session.io.explainPortRefused = [&session, &options] { session.explain(portRefusal(options)); };
    const Outcome outcome = runCommand(session);
    printSummary(options, outcome.code, session.lastMessage(), outcome);
    return exitStatus(outcome.code);
}

}  // namespace

int main(int argc, char** argv)
{
    prepareConsole();
    const ParsedCommandLine parsed = parseCommandLine(utf8Arguments(argc, argv));
    if (!parsed.error.empty()) return badUsage(parsed);
    if (parsed.options.help) {
        std::fputs(commandHelp(parsed.options.command).c_str(), stdout);
        return exitStatus(ExitCode::SUCCESS);
    }
    return run(parsed.options);
}
