#include "cli/common/session.h"

#include "cli/common/core_records.h"
#include "cli/common/terminal.h"
#include "cli/common/terminal_texts.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
#include "journal/sha256.h"
#include "link/command_texts.h"
#include "link/ending_texts.h"
#include "link/open_failures.h"
#include "link/port_names.h"
#include "link/serial_port.h"

namespace taxi::cli {

namespace {

constexpr const char* TOOL_PREFIX = "taxiprog-cli: ";

std::string asLine(const std::string& text) { return text.empty() || text.back() != '\n' ? text + "\n" : text; }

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

void Session::print(const std::string& text) const { emit(SessionLine::OUTPUT, text); }

void Session::say(const std::string& text)
{
    lastMessage_ = text;
    emit(SessionLine::MESSAGE, text);
}

void Session::explain(const std::string& text) const { emit(SessionLine::MORE, text); }

void Session::emit(SessionLine kind, const std::string& text) const
{
    if (lines) {
        lines(kind, text);
    } else if (kind == SessionLine::OUTPUT) {
        (options.json ? writeStandardError : writeStandardOutput)(asLine(text));
    } else {
        writeStandardError(asLine(TOOL_PREFIX + (port ? port->label() + ": " : std::string()) + text));
    }
}

Outcome endWith(Session& session, ExitCode code, const std::string& message)
{
    session.say(message);
    Outcome outcome;
    outcome.code = code;
    return outcome;
}

namespace {

// A file for the meter that holds a key not as written is refused, each such key named.
Outcome refusedForItsKeys(Session& session, const std::string& path, const std::vector<KeyProblem>& problems)
{
    session.reason = "ключи не в том виде, в каком их пишет программа";
    Outcome outcome = endWith(session, ExitCode::BAD_USAGE,
                              "Файл «" + path + "» не передан: ключей не в том виде, в каком их пишет программа: " +
                                  std::to_string(problems.size()));
    for (const KeyProblem& problem : problems) session.explain(keyProblemText(problem));
    outcome.fields["problems"] = keyProblemsJson(problems);
    return outcome;
}

// The file's block, read once; nothing, with outcome set, when it is missing, does not load, or
// holds no settings key, or a key not as written, while it is for the meter.
std::optional<DeviceData> loadBlock(Session& session, const std::string& path, bool forTheMeter, Outcome& outcome,
                                    std::vector<KeyProblem>* problems, std::string* sha256 = nullptr)
{
    // A missing file would load as a block of defaults; a typing mistake must not reach the meter.
    IniProfile profile;
    IniUnreadable why = IniUnreadable::NONE;
    std::string detail;
    std::string bytes;
    const IniReadStatus status = readIniProfile(path, profile, why, &detail, sha256 ? &bytes : nullptr);
    if (sha256 && status == IniReadStatus::READ) *sha256 = sha256Hex(bytes);
    DeviceData block{};
    const LoadResult loaded = status == IniReadStatus::READ ? loadSettingsFromProfile(profile, block) : LoadResult{};
    if (loaded) {
        if (problems) *problems = keysNotAsWritten(profile);
        if (!forTheMeter) return block;
        if (!holdsSettingsKeys(profile)) {
            session.reason = "нет ни одной настройки таксометра";
            outcome = endWith(session, ExitCode::BAD_USAGE, "В файле «" + path + "» " + session.reason);
            return std::nullopt;
        }
        const std::vector<KeyProblem> notAsWritten = keysNotAsWritten(profile);
        if (notAsWritten.empty()) return block;
        outcome = refusedForItsKeys(session, path, notAsWritten);
        return std::nullopt;
    }
    if (status == IniReadStatus::MISSING) {
        session.reason = "нет такого файла";
        outcome = endWith(session, ExitCode::BAD_USAGE, "Файл «" + path + "» не найден");
        return std::nullopt;
    }
    session.reason = status == IniReadStatus::UNREADABLE ? unreadableReason(why, detail) : loaded.reason;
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

std::optional<DeviceData> loadSettingsFile(Session& session, const std::string& path, Outcome& outcome,
                                           std::vector<KeyProblem>* problems)
{
    return loadBlock(session, path, false, outcome, problems);
}

std::optional<DeviceData> loadFileForTheMeter(Session& session, const std::string& path, Outcome& outcome,
                                              std::string* sha256)
{
    return loadBlock(session, path, true, outcome, nullptr, sha256);
}

Json keyProblemsJson(const std::vector<KeyProblem>& problems)
{
    Json list = Json::array();
    for (const KeyProblem& problem : problems)
        list.push_back({{"section", problem.section},
                        {"key", problem.key},
                        {"value", problem.value ? Json(*problem.value) : Json(nullptr)},
                        {"loadsAs", problem.loadsAs},
                        {"problem", problem.why}});
    return list;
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
        session.sharedAccessPassword ? session.sharedAccessPassword
                                     : chosenPassword(session, accessPasswordFrom(session.passwords), outcome);
    if (!password) return false;
    session.core.accessPassword = *password;
    return true;
}

PortChoice portChoiceOf(const CliOptions& options, const SerialLine& line)
{
    if (options.device) return PortChoice{std::nullopt, options.device};
    const int number = options.port.value_or(1);
    return PortChoice{number, portDeviceName(line, number)};
}

void choosePort(Session& session)
{
    session.core.portNumber = session.options.port.value_or(1);
    session.port = portChoiceOf(session.options, session.core.line);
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
    session.reason = failure.empty() ? UNKNOWN_REASON : failure;
    session.explain(session.reason);
}

std::optional<DeviceData> readMeterBlock(Session& session, Outcome& outcome, ExchangeResult* exchangeResult)
{
    const ExchangeResult result = runConsoleExchange(ExchangeOperation::READ, session.core, session.io);
    if (exchangeResult) *exchangeResult = result;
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
    const std::vector<LineDifference> differences = differingLines(first, second);
    if (differences.empty()) return endWith(session, ExitCode::SUCCESS, sameText);
    session.print(differencesText(differences, sides.firstName, sides.secondName));
    Outcome outcome = endWith(session, ExitCode::DIFFERENCES,
                              differentText + " (различных строк: " + std::to_string(differences.size()) + ")");
    outcome.fields["differences"] = differencesJson(differences, {sides.firstKey, sides.secondKey});
    return outcome;
}

}  // namespace taxi::cli
