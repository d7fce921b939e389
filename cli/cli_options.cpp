/*
 * Turns the argument list into a CliOptions record or a single error text. parseCommandLine walks
 * the arguments once: the first plain word picks the command, later ones become operands, and each
 * option is found in the OPTIONS table and applied to the record at once. Checks that need the
 * whole line, such as the number of operands and whether an option suits the command, wait until
 * the walk is over, so an option may stand before the command word. The first error ends the
 * parse, and a request for help skips the final checks.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "link/serial_port.h"

namespace taxi::cli {

namespace {

// The upper end of --cycles, itself allowed. The error text of that option spells out 1000 by
// hand, so the two change together.
constexpr int MAX_TEST_CYCLES = 1000;

struct CommandWord {
    Command command;
    const char* name;
};

// Read in both directions: findCommand goes from word to command, commandName from command to
// word. NONE has no row, so its name comes out as "".
constexpr CommandWord COMMANDS[] = {
    {Command::PORTS, "ports"}, {Command::SHOW, "show"},         {Command::READ, "read"},
    {Command::WRITE, "write"}, {Command::VERIFY, "verify"},     {Command::DIFF, "diff"},
    {Command::CLOCK, "clock"}, {Command::PASSWORD, "password"}, {Command::TEST, "test"},
};

struct PasswordWord {
    PasswordKind kind;
    const char* name;
};

constexpr PasswordWord PASSWORD_KINDS[] = {
    {PasswordKind::TAXIMETER, "taximeter"}, {PasswordKind::SHIFT, "shift"}, {PasswordKind::ADMIN, "admin"}};

std::string quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

// Reads a decimal int strictly: "12" gives 12, while "12x", "+5", " 7" and a number too large for
// int give nothing. A minus sign is accepted, so the caller checks the range.
std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The comparison of end is what refuses "12x": from_chars stops at the x and reports success
    // for the 12.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// One option: its names, whether it takes a value, the command it belongs to (NONE for all),
// and what it does to the options; an error text when its value is no good.
struct OptionDefinition {
    const char* longName;
    const char* shortName;  // nullptr when it has none
    bool takesValue;
    Command onlyFor;
    // A plain function pointer, so the lambdas of the table capture nothing and reach the record
    // only through the parameter. An empty string means the value was taken.
    std::string (*apply)(CliOptions&, const std::string& value);
};

// A row's apply runs as soon as its option is met, so a repeated option overwrites the earlier
// value: after "--port 1 --port 2" the port is 2.
const OptionDefinition OPTIONS[] = {
    {"--help", "-h", false, Command::NONE,
     [](CliOptions& o, const std::string&) {
         o.help = true;
         return std::string();
     }},
    {"--port", nullptr, true, Command::NONE,
     [](CliOptions& o, const std::string& v) {
         const std::optional<int> n = wholeNumber(v);
         if (!n || *n < 1 || *n > MAX_PORT_NUMBER) return "номер порта — от 1 до 4, а не " + quoted(v);
         o.port = *n;
         return std::string();
     }},
    {"--device", nullptr, true, Command::NONE,
     [](CliOptions& o, const std::string& v) {
         // The explicit std::string keeps both returns of the lambda of one type; a bare literal
         // here would not compile beside the other return.
         if (v.empty()) return std::string("параметру «--device» нужно имя устройства");
         o.device = v;
         return std::string();
     }},
    {"--password-file", nullptr, true, Command::NONE,
     [](CliOptions& o, const std::string& v) {
         o.passwordFile = v;
         return std::string();
     }},
    {"--new-password-file", nullptr, true, Command::PASSWORD,
     [](CliOptions& o, const std::string& v) {
         o.newPasswordFile = v;
         return std::string();
     }},
    {"--output", "-o", true, Command::READ,
     [](CliOptions& o, const std::string& v) {
         if (v.empty()) return std::string("параметру «-o» нужно имя файла");
         o.output = v;
         return std::string();
     }},
    {"--no-verify", nullptr, false, Command::WRITE,
     [](CliOptions& o, const std::string&) {
         o.noVerify = true;
         return std::string();
     }},
    {"--cycles", nullptr, true, Command::TEST,
     [](CliOptions& o, const std::string& v) {
         const std::optional<int> n = wholeNumber(v);
         if (!n || *n < 1 || *n > MAX_TEST_CYCLES) return "число циклов — от 1 до 1000, а не " + quoted(v);
         o.cycles = *n;
         return std::string();
     }},
    {"--quiet", "-q", false, Command::NONE,
     [](CliOptions& o, const std::string&) {
         o.quiet = true;
         return std::string();
     }},
    {"--json", nullptr, false, Command::NONE,
     [](CliOptions& o, const std::string&) {
         o.json = true;
         return std::string();
     }},
};

// A password on the command line would stand in every user's process list and in the
// shell's history; these names are refused with the ways that keep it out of sight.
constexpr const char* PASSWORD_ON_COMMAND_LINE[] = {"--password", "--new-password", "-p"};

// Matches whole names only, so "-qo" is not split into two flags and finds nothing. The pointer
// aims into the static table and stays valid.
const OptionDefinition* findOption(std::string_view name)
{
    for (const OptionDefinition& option : OPTIONS)
        if (name == option.longName || (option.shortName && name == option.shortName)) return &option;
    return nullptr;
}

std::optional<Command> findCommand(std::string_view word)
{
    for (const CommandWord& c : COMMANDS)
        if (word == c.name) return c.command;
    return std::nullopt;
}

// Keeps the spelling the user chose, so that a later error can quote "-o" or "--output" as it was
// typed.
struct UsedOption {
    const OptionDefinition* option;
    std::string asTyped;
};

// What the command takes besides options: its files, or the kind of password.
std::string checkOperands(CliOptions& options)
{
    const std::vector<std::string>& given = options.operands;
    const std::string name = commandName(options.command);
    switch (options.command) {
    case Command::SHOW:
    case Command::WRITE:
    case Command::VERIFY:
        if (given.size() != 1) return "команде " + name + " нужен один файл";
        return {};
    case Command::DIFF:
        if (given.size() != 2) return "команде diff нужны два файла";
        return {};
    case Command::PASSWORD: {
        // The count is tested inside the predicate, so a missing kind, a surplus word and an
        // unknown kind all end in the same error, and given[0] is read only when it exists.
        const auto kind = std::find_if(std::begin(PASSWORD_KINDS), std::end(PASSWORD_KINDS),
                                       [&](const PasswordWord& w) { return given.size() == 1 && given[0] == w.name; });
        if (kind == std::end(PASSWORD_KINDS)) return "команде password нужен вид пароля: taximeter, shift или admin";
        options.passwordKind = kind->kind;
        // The kind now lives in passwordKind. given refers to this same vector, so it is empty
        // from here on.
        options.operands.clear();
        return {};
    }
    default:
        if (!given.empty()) return "лишний аргумент " + quoted(given.front());
        return {};
    }
}

// Runs after the walk because the command may follow its option, as in "--cycles 5 test". The
// first misplaced option in typing order is the one reported.
std::string checkOptionsBelong(const CliOptions& options, const std::vector<UsedOption>& used)
{
    for (const UsedOption& u : used)
        if (u.option->onlyFor != Command::NONE && u.option->onlyFor != options.command)
            return "параметр " + quoted(u.asTyped) + " относится только к команде " + commandName(u.option->onlyFor);
    if (options.port && options.device) return "--port и --device вместе не задаются: выберите одно";
    return {};
}

}  // namespace

const char* commandName(Command command)
{
    for (const CommandWord& c : COMMANDS)
        if (c.command == command) return c.name;
    return "";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommandLine parsed;
    CliOptions& options = parsed.options;
    std::vector<UsedOption> used;
    bool helpWord = false;
    bool operandsOnly = false;
    // Returns a copy of parsed, so the options applied before the error travel with it.
    const auto fail = [&](std::string error) {
        parsed.error = std::move(error);
        return parsed;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!operandsOnly && arg == "--") {
            operandsOnly = true;  // what follows is files, even when it begins with "-"
            continue;
        }
        // An empty argument and a lone "-" are too short to be options and count as plain words.
        if (operandsOnly || arg.size() < 2 || arg[0] != '-') {
            // After "--" even the first word is an operand, so "-- read" leaves the command at
            // NONE and ends as a missing command.
            if (options.command != Command::NONE || operandsOnly) {
                options.operands.push_back(arg);
            } else if (arg == "help" && !helpWord) {
                // The command slot stays free, so "help write" goes on to pick write. A second
                // "help" falls to findCommand, which has no such word, and is an error.
                helpWord = true;
                options.help = true;
            } else if (const std::optional<Command> command = findCommand(arg)) {
                options.command = *command;
            } else {
                return fail("неизвестная команда " + quoted(arg));
            }
            continue;
        }
        // "--port=2" splits into "--port" and "2". Without "=" eq is npos, and substr takes the
        // whole argument.
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        if (std::find(std::begin(PASSWORD_ON_COMMAND_LINE), std::end(PASSWORD_ON_COMMAND_LINE), name) !=
            std::end(PASSWORD_ON_COMMAND_LINE))
            return fail("пароль не принимается в командной строке, где его видят в списке процессов: "
                        "задайте TAXIPROG_PASSWORD или --password-file ФАЙЛ (новый пароль: --new-password-file ФАЙЛ)");
        const OptionDefinition* option = findOption(name);
        if (!option) return fail("неизвестный параметр " + quoted(name));
        std::string value;
        if (eq != std::string::npos) {
            if (!option->takesValue) return fail("параметр " + quoted(name) + " не принимает значения");
            value = arg.substr(eq + 1);
        } else if (option->takesValue) {
            if (i + 1 >= args.size()) return fail("параметру " + quoted(name) + " нужно значение");
            // Takes the next argument whatever it looks like: "-o -q" names a file "-q". Moving i
            // keeps the value from being read again as an option.
            value = args[++i];
        }
        if (std::string error = option->apply(options, value); !error.empty()) return fail(error);
        used.push_back({option, name});
    }

    // An error met during the walk has already returned, so help does not hide an unknown option,
    // wherever it stands.
    if (options.help) return parsed;  // the help of the tool or of the command; nothing is checked
    if (options.command == Command::NONE) return fail("не задана команда");
    if (std::string error = checkOperands(options); !error.empty()) return fail(error);
    if (std::string error = checkOptionsBelong(options, used); !error.empty()) return fail(error);
    return parsed;
}

}  // namespace taxi::cli
