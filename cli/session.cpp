#include "cli/session.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/core_records.h"
#include "cli/differences_text.h"
#include "cli/json_text.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
#include "link/command_texts.h"

namespace taxi::cli {

namespace {

void writeLine(std::FILE* stream, const std::string& text)
{
    std::fputs(text.c_str(), stream);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

Session::Session(const CliOptions& cliOptions, ConsoleIo consoleIo, PasswordSources sources)
    : options(cliOptions), io(std::move(consoleIo)), passwords(std::move(sources))
{
}

void Session::print(const std::string& text) const { writeLine(options.json ? stderr : stdout, text); }

void Session::say(const std::string& text)
{
    lastMessage_ = text;
    writeLine(stderr, text);
}

void Session::explain(const std::string& text) const { writeLine(stderr, text); }

Outcome endWith(Session& session, ExitCode code, const std::string& message)
{
    session.say(message);
    Outcome outcome;
    outcome.code = code;
    return outcome;
}

std::optional<DeviceData> loadSettingsFile(Session& session, const std::string& path, Outcome& outcome)
{
    // A missing file would load as a block of defaults; a typing mistake must not reach the meter.
    std::error_code error;
    if (!std::filesystem::exists(pathFromUtf8(path), error)) {
        outcome = endWith(session, ExitCode::BAD_USAGE, "Файл «" + path + "» не найден");
        return std::nullopt;
    }
    DeviceData block{};
    if (!loadSettings(block, path)) {
        outcome = endWith(session, ExitCode::BAD_USAGE, std::string(LOAD_FAILED_TEXT) + ": «" + path + "»");
        return std::nullopt;
    }
    return block;
}

std::optional<AccessPassword> chosenPassword(Session& session, const PasswordChoice& choice, Outcome& outcome)
{
    if (choice.cancelled) {
        outcome = endWith(session, ExitCode::CANCELLED, "Отменено");
        return std::nullopt;
    }
    if (!choice.password) outcome = endWith(session, ExitCode::BAD_USAGE, choice.error);
    return choice.password;
}

bool takeAccessPassword(Session& session, Outcome& outcome)
{
    const std::optional<AccessPassword> password =
        chosenPassword(session, accessPasswordFrom(session.passwords), outcome);
    if (!password) return false;
    session.core.accessPassword = *password;
    return true;
}

void choosePort(Session& session) { session.core.portNumber = session.options.port.value_or(1); }

Outcome failedExchange(Session& session, const ExchangeEnd& end)
{
    Outcome outcome;
    if (end.cancelled) return endWith(session, ExitCode::CANCELLED, "Обмен отменен");
    if (end.portRefused)
        outcome.code = ExitCode::PORT_CLOSED;
    else if (end.noAnswer)
        outcome.code = ExitCode::NO_ANSWER;
    else
        outcome.code = ExitCode::REFUSED;  // shift open, bad data, or an answer the exchange does not take
    return outcome;
}

std::optional<DeviceData> readMeterBlock(Session& session, Outcome& outcome)
{
    const ExchangeEnd end = runConsoleExchange(ExchangeOperation::READ, session.core, session.io);
    if (end.result == 0) {
        outcome = failedExchange(session, end);
        return std::nullopt;
    }
    // Any accepted reply ends the read well; only the settings code carries the block, and
    // the meter answers a wrong password with another one.
    if (replyCode(session.core.reply) != ReplyCode::SETTINGS_FOLLOW) {
        outcome = endWith(session, ExitCode::REFUSED, WRONG_PASSWORD_TEXT);
        return std::nullopt;
    }
    DeviceData block{};
    decodeReadReplyBlock(session.core.reply, block);
    return block;
}

Outcome compareBlocks(Session& session, const DeviceData& first, const DeviceData& second, const Sides& sides,
                      const std::string& sameText, const std::string& differentText)
{
    const std::vector<LineDifference> differences = differingLines(first, second);
    if (differences.empty()) return endWith(session, ExitCode::SUCCESS, sameText);
    session.print(differencesText(differences, sides.firstName, sides.secondName));
    Outcome outcome = endWith(session, ExitCode::DIFFERENCES,
                              differentText + " (различных строк: " + std::to_string(differences.size()) + ")");
    outcome.fields["differences"] = differencesJson(differences, {sides.firstKey, sides.secondKey});
    return outcome;
}

}  // namespace taxi::cli
