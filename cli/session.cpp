#include "cli/session.h"

#include "cli/core_records.h"
#include "cli/terminal.h"
#include "cli/terminal_texts.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
#include "link/command_texts.h"
#include "link/ending_texts.h"
#include "link/open_failures.h"
#include "link/port_names.h"
#include "link/serial_port.h"

namespace taxi::cli {

namespace {

constexpr const char* TOOL_PREFIX = "taxiprog-cli: ";

// An empty text becomes a bare line end; emptiness is tested first because back() on an empty
// string is undefined.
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
    case IniUnreadable::FOREIGN_LINK: return FOREIGN_LINK_TEXT;
    case IniUnreadable::READ_ERROR:
    // These two leave the switch for the general words below it. With no default here, a compiler
    // that checks enum switches can point out a reason added later.
    case IniUnreadable::NONE: break;
    }
    return "ошибка чтения";
}

}  // namespace

std::string PortChoice::label() const
{
    // Without a number only the device can name the port, and with neither the label is empty.
    if (!number) return device.value_or("");
    const std::string name = "COM" + std::to_string(*number);
    // The device is added only when it says something new: number 2 with device "COM2" gives plain
    // "COM2", not "COM2 (COM2)".
    return device && *device != name ? name + " (" + *device + ")" : name;
}

Json PortChoice::json() const
{
    // Both keys are written in each case, with null for the missing half, so a reader of the JSON
    // need not test whether a key exists.
    return {{"number", number ? Json(*number) : Json(nullptr)}, {"device", device ? Json(*device) : Json(nullptr)}};
}

// options is kept as a reference, so the CliOptions passed in must outlive the session; the
// console and the password sources are moved into it.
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
    // The bare text is stored, without the tool's name and the port, which explain adds to the
    // printed line alone.
    lastMessage_ = text;
    explain(text);
}

void Session::explain(const std::string& text) const
{
    // Until choosePort has run there is no port and the text follows the tool's name directly;
    // afterwards a line reads "taxiprog-cli: COM2: text".
    writeStandardError(asLine(TOOL_PREFIX + (port ? port->label() + ": " : std::string()) + text));
}

Outcome endWith(Session& session, ExitCode code, const std::string& message)
{
    session.say(message);
    Outcome outcome;
    outcome.code = code;
    return outcome;
}

namespace {

// The file's block, read once; nothing, with outcome set, when it is missing, does not load, or
// holds no settings key while keys are needed.
std::optional<DeviceData> loadBlock(Session& session, const std::string& path, bool keysNeeded, Outcome& outcome)
{
    // A missing file would load as a block of defaults; a typing mistake must not reach the meter.
    IniProfile profile;
    IniUnreadable why = IniUnreadable::NONE;
    const IniReadStatus status = readIniProfile(path, profile, why);
    DeviceData block{};
    // The profile is interpreted only after a complete read. A block that loadSettingsFromProfile
    // refuses is not returned but falls through to the general failure at the end.
    if (status == IniReadStatus::READ && loadSettingsFromProfile(profile, block)) {
        if (!keysNeeded || holdsSettingsKeys(profile)) return block;
        // reason gets the cause alone, while the message wraps it with the file's name.
        session.reason = "нет ни одной настройки таксометра";
        outcome = endWith(session, ExitCode::BAD_USAGE, "В файле «" + path + "» " + session.reason);
        return std::nullopt;
    }
    if (status == IniReadStatus::MISSING) {
        session.reason = "нет такого файла";
        outcome = endWith(session, ExitCode::BAD_USAGE, "Файл «" + path + "» не найден");
        return std::nullopt;
    }
    // READ can arrive here too, when the file was read but its block did not load; why is
    // therefore consulted only for UNREADABLE.
    session.reason = status == IniReadStatus::UNREADABLE ? unreadableText(why) : "строка клише без знака «!» в начале";
    outcome =
        endWith(session, ExitCode::BAD_USAGE, std::string(LOAD_FAILED_TEXT) + ": «" + path + "»: " + session.reason);
    return std::nullopt;
}

ExitCode exitCodeOf(ExchangeEnding ending)
{
    switch (ending) {
    case ExchangeEnding::SUCCESS: return ExitCode::SUCCESS;
    case ExchangeEnding::NO_ANSWER:
    case ExchangeEnding::TARIFFS_NOT_TAKEN: return ExitCode::NO_ANSWER;
    case ExchangeEnding::PORT_REFUSED:
    case ExchangeEnding::PORT_LOST: return ExitCode::PORT_CLOSED;
    case ExchangeEnding::WRONG_PASSWORD:
    case ExchangeEnding::SHIFT_OPEN:
    case ExchangeEnding::REFUSED:
    case ExchangeEnding::BAD_DATA:
    case ExchangeEnding::UNEXPECTED_ANSWER: return ExitCode::REFUSED;
    case ExchangeEnding::CANCELLED: break;
    }
    return ExitCode::CANCELLED;
}

// The summary's "reason" of an ending, for a script that reads no message: what the meter said,
// how the misses failed, what the system said of the port; empty where the code says it all.
std::string reasonOf(const ExchangeResult& result)
{
    switch (result.ending) {
    case ExchangeEnding::SHIFT_OPEN: return "смена не закрыта";
    case ExchangeEnding::REFUSED: return "таксометр отказал, вероятно, неверный пароль доступа";
    case ExchangeEnding::NO_ANSWER: return missText(result.lastMiss, result.portFailure);
    case ExchangeEnding::PORT_REFUSED: return result.portFailure.empty() ? UNKNOWN_REASON : result.portFailure;
    case ExchangeEnding::PORT_LOST: return result.portFailure;
    case ExchangeEnding::SUCCESS:
    case ExchangeEnding::WRONG_PASSWORD:
    case ExchangeEnding::BAD_DATA:
    case ExchangeEnding::UNEXPECTED_ANSWER:
    case ExchangeEnding::TARIFFS_NOT_TAKEN:
    case ExchangeEnding::CANCELLED: break;
    }
    return {};
}

}  // namespace

std::optional<DeviceData> loadSettingsFile(Session& session, const std::string& path, Outcome& outcome)
{
    return loadBlock(session, path, false, outcome);
}

std::optional<DeviceData> loadFileForTheMeter(Session& session, const std::string& path, Outcome& outcome)
{
    return loadBlock(session, path, true, outcome);
}

std::optional<AccessPassword> chosenPassword(Session& session, const PasswordChoice& choice, Outcome& outcome)
{
    // Cancelling is tested before the missing password, otherwise a cancelled choice would end as
    // bad usage. On success outcome stays untouched.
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
    // Reached only with a password in hand, so a failed choice leaves the one in core as it was.
    session.core.accessPassword = *password;
    return true;
}

void choosePort(Session& session)
{
    // Port 1 is the default. With --device the exchange still gets this number, but session.port
    // holds none, so messages name the device alone.
    const int number = session.options.port.value_or(1);
    session.core.portNumber = number;
    if (session.options.device)
        session.port = PortChoice{std::nullopt, session.options.device};
    else
        session.port = PortChoice{number, portDeviceName(number)};
}

Outcome exchangeOutcome(Session& session, const ExchangeResult& result)
{
    Outcome outcome;
    outcome.code = exitCodeOf(result.ending);
    if (const std::string reason = reasonOf(result); !reason.empty()) session.reason = reason;
    // A write the meter took part of: its cause, then what the meter took, as the window's one box.
    if (isPartialWrite(result)) {
        session.say(partialWriteCause(result));
        session.say(PARTIAL_WRITE_TEXT);
        session.explain(takenLinesText(result));
        return outcome;
    }
    switch (result.ending) {
    case ExchangeEnding::WRONG_PASSWORD: session.say(WRONG_PASSWORD_TEXT); break;
    case ExchangeEnding::TARIFFS_NOT_TAKEN: session.say(TARIFFS_NOT_TAKEN_TEXT); break;
    case ExchangeEnding::CANCELLED: session.say(CANCELLED_TEXT); break;
    case ExchangeEnding::PORT_REFUSED: session.explain(session.reason); break;
    // The engine has said its own message, as its box.
    case ExchangeEnding::SUCCESS:
    case ExchangeEnding::NO_ANSWER:
    case ExchangeEnding::PORT_LOST:
    case ExchangeEnding::SHIFT_OPEN:
    case ExchangeEnding::REFUSED:
    case ExchangeEnding::BAD_DATA:
    case ExchangeEnding::UNEXPECTED_ANSWER: break;
    }
    return outcome;
}

void explainPortRefusal(Session& session, const std::string& failure)
{
    // An empty failure is replaced by a general phrase, so that neither the reason nor the printed
    // line is blank. The line goes through explain, not say, which leaves lastMessage as it was.
    session.reason = failure.empty() ? UNKNOWN_REASON : failure;
    session.explain(session.reason);
}

std::optional<DeviceData> readMeterBlock(Session& session, Outcome& outcome)
{
    const ExchangeResult result = runConsoleExchange(ExchangeOperation::READ, session.core, session.io);
    // The reply is decoded only after SUCCESS; any other ending goes through exchangeOutcome,
    // which leaves the caller a finished code and message.
    if (result.ending != ExchangeEnding::SUCCESS) {
        outcome = exchangeOutcome(session, result);
        return std::nullopt;
    }
    DeviceData block{};
    decodeReadReplyBlock(session.core.reply, block);
    return block;
}

Outcome compareBlocks(Session& session, const DeviceData& first, const DeviceData& second, const Sides& sides,
                      const std::string& sameText, const std::string& differentText)
{
    // The count in the closing message is of list lines, not of settings. The differences are
    // printed before endWith speaks, so the verdict follows the details.
    const std::vector<LineDifference> differences = differingLines(first, second);
    if (differences.empty()) return endWith(session, ExitCode::SUCCESS, sameText);
    session.print(differencesText(differences, sides.firstName, sides.secondName));
    Outcome outcome = endWith(session, ExitCode::DIFFERENCES,
                              differentText + " (различных строк: " + std::to_string(differences.size()) + ")");
    outcome.fields["differences"] = differencesJson(differences, {sides.firstKey, sides.secondKey});
    return outcome;
}

}  // namespace taxi::cli
