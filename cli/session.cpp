#include "cli/session.h"

#include "cli/core_records.h"
#include "cli/terminal.h"
#include "cli/terminal_texts.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
#include "link/command_texts.h"
#include "link/serial_port.h"

namespace taxi::cli {

namespace {

constexpr const char* TOOL_PREFIX = "taxiprog-cli: ";

std::string asLine(const std::string& text) { return text.empty() || text.back() != '\n' ? text + "\n" : text; }

// Why a file that exists is no settings block, in the operator's words.
std::string unreadableText(IniUnreadable why)
{
    switch (why) {
    case IniUnreadable::NO_ACCESS: return "нет доступа";
    case IniUnreadable::FOLDER: return "это папка";
    case IniUnreadable::NOT_A_FILE: return "это не обычный файл";
    case IniUnreadable::TOO_LARGE: return "файл больше 1 МиБ";
    case IniUnreadable::UTF16: return "файл в UTF-16";
    case IniUnreadable::NUL_BYTE: return "в файле есть байт NUL";
    case IniUnreadable::READ_ERROR:
    case IniUnreadable::NONE: break;
    }
    return "ошибка чтения";
}

}  // namespace

std::string PortChoice::label() const
{
    if (!number) return device.value_or("");
    const std::string name = "COM" + std::to_string(*number);
    return device && *device != name ? name + " (" + *device + ")" : name;
}

Json PortChoice::json() const
{
    return {{"number", number ? Json(*number) : Json(nullptr)}, {"device", device ? Json(*device) : Json(nullptr)}};
}

Session::Session(const CliOptions& cliOptions, ConsoleIo consoleIo, PasswordSources sources)
    : options(cliOptions), io(std::move(consoleIo)), passwords(std::move(sources))
{
}

void Session::print(const std::string& text) const
{
    (options.json ? writeStandardError : writeStandardOutput)(asLine(text));
}

void Session::say(const std::string& text)
{
    lastMessage_ = text;
    explain(text);
}

void Session::explain(const std::string& text) const
{
    writeStandardError(asLine(TOOL_PREFIX + (port ? port->label() + ": " : std::string()) + text));
}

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
    IniProfile profile;
    IniUnreadable why = IniUnreadable::NONE;
    const IniReadStatus status = readIniProfile(path, profile, why);
    DeviceData block{};
    if (status == IniReadStatus::READ && loadSettingsFromProfile(profile, block)) return block;
    if (status == IniReadStatus::MISSING) {
        session.reason = "нет такого файла";
        outcome = endWith(session, ExitCode::BAD_USAGE, "Файл «" + path + "» не найден");
        return std::nullopt;
    }
    session.reason = status == IniReadStatus::UNREADABLE ? unreadableText(why) : "строка клише без знака «!» в начале";
    outcome =
        endWith(session, ExitCode::BAD_USAGE, std::string(LOAD_FAILED_TEXT) + ": «" + path + "»: " + session.reason);
    return std::nullopt;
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

void choosePort(Session& session)
{
    const int number = session.options.port.value_or(1);
    session.core.portNumber = number;
    if (session.options.device)
        session.port = PortChoice{std::nullopt, session.options.device};
    else
        session.port = PortChoice{number, portDeviceName(number)};
}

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
