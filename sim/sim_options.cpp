/*
 * Reads the command line into SimOptions, prints the help, and puts the chosen passwords, shift
 * state, settings and faults into a meter. Parsing checks the form of the options and the
 * passwords; the settings file and the fault names are only stored, and are judged later in
 * prepareMeter. Both report failure by returning false with a message in error, and may leave
 * their output partly filled, so the caller should not go on with it. The help text comes from a
 * table kept apart from the parser, so a new option has to be added in both places.
 */
#include "sim/sim_options.h"

#include <filesystem>

#include "forms/prompt_rules.h"
#include "files/settings_file.h"
#include "sim/help_columns.h"

namespace taxi::sim {

namespace {

std::string inQuotes(const std::string& text) { return "«" + text + "»"; }

}  // namespace

// By the rules of the program's password field, so that the simulator takes what it can send.
std::optional<AccessPassword> passwordFromDigits(const std::string& digits)
{
    if (!passwordTextFitsField(digits)) return std::nullopt;
    const PasswordEntry entry = readPasswordField(digits);
    // The digit count is kept beside the value because leading zeros count: 007 and 7 have the
    // same value but are different passwords.
    return AccessPassword{entry.value, entry.digitCount};
}

bool parseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first equals sign only, so --fault=NAME=VALUE gives the name --fault and
        // the value NAME=VALUE.
        if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // Taking the next argument moves i past it, so a branch may call this only once per
        // option. That argument is taken whatever it looks like, even if it starts with two
        // dashes. An inline value may be empty and still counts as given.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 < args.size()) return args[++i];
            error = "параметру " + inQuotes(name) + " нужно значение";
            return std::nullopt;
        };
        auto password = [&](AccessPassword& into) {
            const std::optional<std::string> text = value();
            if (!text) return false;
            const std::optional<AccessPassword> parsed = passwordFromDigits(*text);
            if (!parsed)
                error = "параметру " + inQuotes(name) + " нужен пароль не больше шести цифр, а не " + inQuotes(*text);
            // The target is written only for a password that parsed; otherwise it keeps what it
            // had, and the message above names the rejected text.
            if (parsed) into = *parsed;
            return parsed.has_value();
        };
        auto text = [&](std::optional<std::string>& into) {
            // A repeated option replaces the earlier value, unlike --fault, whose values add up.
            into = value();
            return into.has_value();
        };
        bool ok = true;
        if (name == "--help" || name == "-h")
            options.help = true;
        else if (name == "--shift-open")
            options.shiftOpen = true;
        else if (name == "--link")
            ok = text(options.linkPath);
        else if (name == "--settings")
            ok = text(options.settingsFile);
        else if (name == "--log")
            ok = text(options.logFile);
        else if (name == "--replay")
            ok = text(options.replayFile);
        else if (name == "--taximeter-password")
            ok = password(options.taximeterPassword);
        else if (name == "--shift-password")
            ok = password(options.shiftPassword);
        else if (name == "--admin-password")
            ok = password(options.adminPassword);
        else if (name == "--fault") {
            const std::optional<std::string> fault = value();
            ok = fault.has_value();
            if (fault) options.faults.push_back(*fault);
        } else {
            // Quotes the argument as it was typed, with any inline value; value() was not called
            // on this path, so i still points at it.
            error = "неизвестный параметр " + inQuotes(args[i]);
            ok = false;
        }
        if (!ok) return false;
        // Lists the options that do not concern the simulated meter. An option added to the parser
        // counts as the meter's, and so is refused beside --replay, unless it is named here.
        if (name != "--help" && name != "-h" && name != "--link" && name != "--log" && name != "--replay")
            options.meterOptionsGiven = true;
    }
    // Checked after the loop so that the order does not matter: --shift-open before --replay is
    // refused just as it is after.
    if (options.replayFile && options.meterOptionsGiven) {
        error = "с --replay отвечает таксометр журнала: вместе с ним задаются только --link и --log";
        return false;
    }
    return true;
}

namespace {

// Where an option's text starts in the help: one column after the longest name with its value.
constexpr std::size_t OPTION_COLUMN = 30;

// One entry of the help. names includes the placeholder of the value, and a line break within text
// starts a further line in the text column.
struct OptionText {
    const char* names;
    const char* text;
    bool faultsFollow = false;  // the fault switches are listed under it
};

// In the order the help lists them; a text's further lines go under its first.
const OptionText OPTION_TEXTS[] = {
    {"--link PATH", "PATH — символическая ссылка на псевдотерминал"},
    {"--taximeter-password DIGITS", "пароль доступа, с которым должен приходить каждый\n"
                                    "запрос (по умолчанию пустой: значение 0, 0 цифр)"},
    {"--shift-password DIGITS", "пароль сменного отчета (по умолчанию пустой)"},
    {"--admin-password DIGITS", "пароль администратора (по умолчанию пустой)"},
    {"--shift-open", "начать с открытой смены"},
    {"--settings FILE", "начать с блока настроек этого файла настроек\n"
                        "(по умолчанию — узнаваемый блок имитатора)"},
    {"--fault NAME[=VALUE]", "включить неисправность; можно повторять:", true},
    {"--log FILE", "записывать обмен в FILE шестнадцатерично\n(значения паролей — **)"},
    {"--replay FILE", "вместо имитатора — таксометр журнала обмена\n"
                      "(TAXIPROG_TRACE=FILE): на каждый запрос, равный\n"
                      "следующему запросу журнала, — то, что программа\n"
                      "в журнале прочла после него; код завершения 1,\n"
                      "если клиент спросил не ровно то, что в журнале"},
    {"--help", "показать эту справку"},
};

}  // namespace

std::string simHelp()
{
    std::string text = "Использование: taxiprog-sim [ПАРАМЕТР]...\n"
                       "Имитатор таксометра «Ловента-7Н» на псевдотерминале. Первая строка вывода —\n"
                       "путь псевдотерминала; программы подключаются к нему (или к пути --link) как\n"
                       "к последовательному порту. По SIGINT, SIGTERM, SIGHUP и в конце стандартного\n"
                       "ввода имитатор останавливается и удаляет ссылку.\n"
                       "\n";
    for (const OptionText& option : OPTION_TEXTS) {
        text += helpEntry(std::string("  ") + option.names, option.text, OPTION_COLUMN);
        // The fault list is put in while the table is walked, so it stands directly under --fault
        // and before the options that follow.
        if (option.faultsFollow) text += faultHelp();
    }
    return text + "\n"
                  "Пароли задаются так, как набраны: 007 — значение 7 из 3 цифр, \"\" — пустой.\n";
}

bool prepareMeter(const SimOptions& options, SimulatedMeter& meter, std::string& error)
{
    meter.state.taximeterPassword = options.taximeterPassword;
    meter.state.shiftPassword = options.shiftPassword;
    meter.state.adminPassword = options.adminPassword;
    meter.state.shiftOpen = options.shiftOpen;
    if (options.settingsFile) {
        // The overload with an error code does not throw: a path that is missing or cannot be
        // examined just gives false, and the message below covers it. The code itself is not
        // looked at.
        std::error_code ignored;
        // Loaded into a local block first, so a failed load leaves the meter's own block as it
        // was.
        DeviceData block{};
        if (!std::filesystem::is_regular_file(*options.settingsFile, ignored) ||
            !loadSettings(block, *options.settingsFile)) {
            error = "файл настроек " + inQuotes(*options.settingsFile) + " не загружается";
            return false;
        }
        meter.state.block = block;
    }
    // Faults come last because setFault is handed the state too: anything it changed there would
    // be overwritten by the assignments above. They are applied in command-line order, and the
    // first one refused ends the loop with those before it already set.
    for (const std::string& fault : options.faults)
        if (!setFault(meter.faults, meter.state, fault, error)) return false;
    return true;
}

}  // namespace taxi::sim
