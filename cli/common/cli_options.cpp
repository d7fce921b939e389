/*
 * Parses the command line into CliOptions or one error text, and describes commands and options
 * for the help. Command words come from two places: OWN_COMMANDS for the tool's own and the rows
 * of CLI_COMMANDS for the meter's. parseCommandLine walks the arguments and hands each option to
 * OptionReader, which finds its row in OPTIONS, runs its apply on the shared record and notes it
 * in a list of used options. After the walk the command is settled, then checkOperands and
 * checkOptionsBelong judge the line as a whole, in that order. optionsOf builds the help from the
 * same OPTIONS table, so an option is described and parsed by one row.
 */
#include "cli/common/cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

#include "link/serial_port.h"

namespace taxi::cli {

namespace {

// The largest --cycles value, itself allowed. The row's help and its error text both write 1000
// out, so a change here goes there too.
constexpr int MAX_TEST_CYCLES = 1000;

// The words of taxiprog-cli's own commands; a meter command's is its row's.
struct CommandWord {
    Command command;
    const char* word;
};

// A new command of the tool needs a row here as well as a place in COMMAND_ORDER: without the row
// wordOf gives it the empty word, and nobody could type it.
constexpr CommandWord OWN_COMMANDS[] = {
    {Command::PORTS, "ports"}, {Command::SHOW, "show"},   {Command::VERIFY, "verify"},
    {Command::DIFF, "diff"},   {Command::TRACE, "trace"}, {Command::JOURNAL, "journal"},
    {Command::RESTORE, "restore"},
};

// A meter command is recognised by its number, from 16 up, and takes the word of its row, so the
// three password commands share one word. NONE has no row in either table and gives "".
constexpr const char* wordOf(Command command)
{
    if (const std::optional<MeterCommand> meter = meterCommandIn(command)) return cliCommand(*meter).word;
    for (const CommandWord& own : OWN_COMMANDS)
        if (own.command == command) return own.word;
    return "";
}

std::string quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

// Reads as strictly as wholeNumber but in 64 bits, and refuses what is below 1: "17" gives 17,
// while "0", "-3", "17a" and an empty text give nothing.
std::optional<std::int64_t> recordNumberOf(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

// The whole text must be one decimal int: "10" gives 10, but "10x", "+10" and a number beyond the
// range of int give nothing. Negative numbers pass, so the caller sets the limits.
std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The commands an option belongs to, one bit each.
constexpr unsigned bit(Command command) { return 1u << static_cast<unsigned>(command); }
// Meter command n takes bit 16 + n, so sixteen of them fit. Shifting by the full width of unsigned
// or more is undefined, which is why one too many must stop the build.
static_assert(FIRST_METER_COMMAND + METER_COMMAND_COUNT <= 32, "every command has a bit of the option table's sets");

// The commands that talk to the meter: the meter commands, verify and restore.
constexpr unsigned meterCommandSet()
{
    unsigned set = bit(Command::VERIFY) | bit(Command::RESTORE);
    // A new row in CLI_COMMANDS joins this set, and the sets derived from it, with no change here.
    for (const CliCommandRow& row : CLI_COMMANDS) set |= bit(commandOf(row.command));
    return set;
}
constexpr unsigned METER_COMMAND_SET = meterCommandSet();
// --device belongs to this narrower set, so the journal command accepts --port but refuses
// --device.
constexpr unsigned PORT_COMMAND_SET = METER_COMMAND_SET | bit(Command::PORTS);
// --port also picks the journal's records of a port.
constexpr unsigned PORT_OPTION_SET = PORT_COMMAND_SET | bit(Command::JOURNAL);
// With all bits set the membership test passes for whatever command was picked, including one
// added later.
constexpr unsigned EVERY_COMMAND = ~0u;
// The journal names where the meter commands' records go, and what the journal command reads.
constexpr unsigned JOURNAL_OPTION_SET = METER_COMMAND_SET | bit(Command::JOURNAL);
// Restore reads its record from the journal: it never runs without one.
constexpr unsigned UNRECORDED_SET = METER_COMMAND_SET & ~bit(Command::RESTORE);
// Both commands put a block of settings into the meter, so --no-backup has a meaning for both and
// for no other.
constexpr unsigned BACKUP_SET = bit(commandOf(MeterCommand::WRITE)) | bit(Command::RESTORE);
// The commands a fleet runs: every meter command but restore, which puts one record's block back
// into the one meter it came from.
constexpr unsigned FLEET_COMMAND_SET = METER_COMMAND_SET & ~bit(Command::RESTORE);

// One option: its names, the name of its value (nullptr when it takes none), the commands it
// belongs to, its help, and what it does to the options; an error text when its value is no good.
struct OptionDefinition {
    const char* longName;
    char shortName;  // '\0' when it has none
    // Also steers the parsing: an option with a null here refuses "=value", and as a short flag it
    // lets more flags follow in the same argument.
    const char* valueName;
    // Read in two places: checkOptionsBelong refuses an option whose set lacks the command's bit,
    // and optionsOf picks the rows of a command's help page by the same bit.
    unsigned commands;
    const char* help;  // lines apart by "\n"
    // Must be a lambda without captures, since this is a plain function pointer. An empty string
    // means the value was accepted.
    std::string (*apply)(CliOptions&, const std::string& value);
};

// The order of the rows is the order of the help. Values are applied in typing order, so for a
// plain field such as --cycles the last one wins, while --port and --device go into meters, which
// can hold several.
const OptionDefinition OPTIONS[] = {
    {"--port", '\0', "N", PORT_OPTION_SET,
     "порт 1..4, как в оконной программе: устройство берется из\n"
     "раздела [PORTS] рабочего файла dRk.cfG текущей папки\n" TAXI_PLATFORM(
         "(COM1=/dev/ttyUSB0), иначе из списка портов системы;\n",
         "(COM1=COM7), иначе это порт COMn;\n") "без --port и --device — порт 1. Несколько таксометров\n"
                                                "сразу: --port 1 --port 3, --port 1-4, --port 1,2,4,\n"
                                                "--port all (каждый порт 1..4, что открывается)",
     [](CliOptions& o, const std::string& v) { return addPorts(o.meters, v); }},
    {"--device", '\0', TAXI_PLATFORM("ПУТЬ", "ИМЯ"), PORT_COMMAND_SET,
     TAXI_PLATFORM("устройство напрямую, например /dev/ttyUSB0;", "порт напрямую, например COM7;") "\n"
                   "несколько --device — несколько таксометров сразу",
     [](CliOptions& o, const std::string& v) { return addDevice(o.meters, v); }},
    {"--password-file", '\0', "ФАЙЛ", METER_COMMAND_SET,
     "пароль доступа из первой строки файла" TAXI_PLATFORM(
         " или канала\n(--password-file <(pass show meter))",
         "") ";\n"
             "иначе из переменной TAXIPROG_PASSWORD; иначе спрашивается\n"
             "без эха на терминале. Пароль — не больше шести цифр,\n"
             "пустой тоже годится. В командной строке пароль не\n"
             "принимается никогда" TAXI_PLATFORM(
                 ": набранный как TAXIPROG_PASSWORD=123,\nон остался бы в истории оболочки",
                 ";\nset TAXIPROG_PASSWORD=… задает его для окна консоли"),
     [](CliOptions& o, const std::string& v) {
         o.passwordFile = v;
         return std::string();
     }},
    {"--new-password-file", '\0', "ФАЙЛ", bit(commandOf(MeterCommand::TAXIMETER_PASSWORD)),
     "новый пароль из первой строки файла; без него\nспрашивается дважды без эха",
     [](CliOptions& o, const std::string& v) {
         // The row's set names only TAXIMETER_PASSWORD, yet the option suits all three kinds: the
         // word "password" resolves to that command, and the kind chosen later changes
         // meterCommand but leaves command as it is.
         o.newPasswordFile = v;
         return std::string();
     }},
    {"--output", 'o', "ФАЙЛ", bit(commandOf(MeterCommand::READ)), "файл, куда сохранить; «-» — стандартный вывод;\n"
     "с несколькими таксометрами — папка (ее нет — будет\n"
     "создана), в ней новый файл на таксометр по имени\n"
     "порта: COM2.dRk; без -o — текущая папка",
     [](CliOptions& o, const std::string& v) {
         // An explicit std::string, because both returns of the lambda must deduce the same type.
         if (v.empty()) return std::string("параметру «-o» нужно имя файла");
         o.output = v;
         return std::string();
     }},
    {"--force", '\0', nullptr, bit(commandOf(MeterCommand::READ)),
     "с несколькими таксометрами: заменять файлы\n(COM2.dRk), что уже есть в папке",
     [](CliOptions& o, const std::string&) {
         o.force = true;
         return std::string();
     }},
    {"--no-verify", '\0', nullptr, bit(commandOf(MeterCommand::WRITE)), "без проверочного чтения",
     [](CliOptions& o, const std::string&) {
         o.noVerify = true;
         return std::string();
     }},
    {"--no-backup", '\0', nullptr, BACKUP_SET,
     "не считывать таксометр перед записью: прежние\nнастройки в журнал работ не попадут",
     [](CliOptions& o, const std::string&) {
         o.noBackup = true;
         return std::string();
     }},
    {"--yes", '\0', nullptr, bit(Command::RESTORE), "без вопроса о подтверждении (для сценариев)",
     [](CliOptions& o, const std::string&) {
         o.yes = true;
         return std::string();
     }},
    {"--cycles", '\0', "N", bit(commandOf(MeterCommand::LINK_TEST)), "число циклов, 1..1000",
     [](CliOptions& o, const std::string& v) {
         const std::optional<int> n = wholeNumber(v);
         if (!n || *n < 1 || *n > MAX_TEST_CYCLES) return "число циклов — от 1 до 1000, а не " + quoted(v);
         o.cycles = *n;
         return std::string();
     }},
    {"--quiet", 'q', nullptr, METER_COMMAND_SET, "без полосы хода обмена",
     [](CliOptions& o, const std::string&) {
         o.quiet = true;
         return std::string();
     }},
    {"--json", '\0', nullptr, EVERY_COMMAND,
     "в конце одна строка JSON на стандартный вывод:\n"
     "{\"command\":…,\"result\":…,\"message\":…,\"differences\":[…]};\n"
     "с несколькими таксометрами — {…,\"meters\":[…]}, в нем\n"
     "такой объект на таксометр; что шло бы на стандартный\n"
     "вывод, идет на поток ошибок",
     [](CliOptions& o, const std::string&) {
         o.json = true;
         return std::string();
     }},
    {"--journal", '\0', "ФАЙЛ", JOURNAL_OPTION_SET,
     "файл журнала; иначе TAXIPROG_JOURNAL, иначе\n" TAXI_PLATFORM("~/.local/share/taxiprog/journal.sqlite",
                                                                   "%LOCALAPPDATA%\\taxiprog\\journal.sqlite"),
     [](CliOptions& o, const std::string& v) {
         if (v.empty()) return std::string("параметру «--journal» нужно имя файла");
         o.journal.path = v;
         return std::string();
     }},
    {"--no-journal", '\0', nullptr, UNRECORDED_SET,
     "без записи в журнал работ (для сценариев, которые\nведут свой учет)",
     [](CliOptions& o, const std::string&) {
         o.noJournal = true;
         return std::string();
     }},
    {"--since", '\0', "ДАТА", bit(Command::JOURNAL), "записи с этой даты (ГГГГ-ММ-ДД [ЧЧ:ММ], местное время)",
     [](CliOptions& o, const std::string& v) {
         // The text is stored first and judged after. A non-empty answer from journalDateError
         // becomes the error of the whole parse.
         o.journal.since = v;
         return journalDateError(v);
     }},
    {"--until", '\0', "ДАТА", bit(Command::JOURNAL), "записи по эту дату включительно",
     [](CliOptions& o, const std::string& v) {
         o.journal.until = v;
         return journalDateError(v);
     }},
    {"--command", '\0', "КОМАНДА", bit(Command::JOURNAL),
     "записи одной команды: read, write, verify, clock,\npassword, test, restore",
     [](CliOptions& o, const std::string& v) {
         o.journal.command = v;
         return journalCommandError(v);
     }},
    {"--meter", '\0', "ТЕКСТ", bit(Command::JOURNAL), "записи таксометров, в строке клише 1 которых есть ТЕКСТ",
     [](CliOptions& o, const std::string& v) {
         if (v.empty()) return std::string("параметру «--meter» нужен текст");
         o.journal.meter = v;
         return std::string();
     }},
    {"--last", '\0', "N", bit(Command::JOURNAL), "сколько последних записей показать (50; 0 — все)",
     [](CliOptions& o, const std::string& v) { return journalListingError(v, o.journal.last); }},
    {"--csv", '\0', "ФАЙЛ", bit(Command::JOURNAL), "export: таблица CSV для Excel",
     [](CliOptions& o, const std::string& v) {
         if (v.empty()) return std::string("параметру «--csv» нужно имя файла");
         o.journal.csv = v;
         return std::string();
     }},
    {"--html", '\0', "ФАЙЛ", bit(Command::JOURNAL), "export: отчет для проверяющего, для печати",
     [](CliOptions& o, const std::string& v) {
         if (v.empty()) return std::string("параметру «--html» нужно имя файла");
         o.journal.html = v;
         return std::string();
     }},
    {"--open", '\0', nullptr, bit(Command::JOURNAL), "report: открыть отчет в браузере системы",
     [](CliOptions& o, const std::string&) {
         o.journal.open = true;
         return std::string();
     }},
    {"--help", 'h', nullptr, EVERY_COMMAND, "эта справка",
     [](CliOptions& o, const std::string&) {
         o.help = true;
         return std::string();
     }},
    {"--version", 'V', nullptr, EVERY_COMMAND, "версия программы",
     [](CliOptions& o, const std::string&) {
         o.version = true;
         return std::string();
     }},
};

// A password on the command line would stand in every user's process list and in the
// shell's history; these names are refused with the ways that keep it out of sight.
constexpr const char* PASSWORD_ON_COMMAND_LINE[] = {"--password", "--new-password"};

// Whole names only: "--out" is not taken as short for "--output". The result points into the
// static table, so UsedOption can keep it.
const OptionDefinition* findLongOption(std::string_view name)
{
    for (const OptionDefinition& option : OPTIONS)
        if (name == option.longName) return &option;
    return nullptr;
}

// Rows without a short name hold '\0', and the first test keeps such a row from matching a zero
// character in the argument.
const OptionDefinition* findShortOption(char name)
{
    for (const OptionDefinition& option : OPTIONS)
        if (option.shortName != '\0' && name == option.shortName) return &option;
    return nullptr;
}

// COMMAND_ORDER lists the password word once, by its taximeter row, so "password" first gives that
// command. checkMeterOperands settles the real kind once the operand is known.
std::optional<Command> findCommand(std::string_view word)
{
    for (const Command command : COMMAND_ORDER)
        if (word == wordOf(command)) return command;
    return std::nullopt;
}

// The rows with the command's word and a kind: the password's three.
std::vector<const CliCommandRow*> kindsOf(Command command)
{
    // Rows are compared by word, not by command, since options.command holds only the first
    // password row. For read, write, clock and test the list stays empty, and that is how the
    // caller knows they have no kinds.
    std::vector<const CliCommandRow*> kinds;
    for (const CliCommandRow& row : CLI_COMMANDS)
        if (row.kind && std::string_view(row.word) == commandName(command)) kinds.push_back(&row);
    return kinds;
}

// Pairs the table row with the name as the user wrote it, so an error about a misplaced option
// quotes "-q" and not "--quiet" when "-q" was typed.
struct UsedOption {
    const OptionDefinition* option;
    std::string asTyped;
};

// What a meter command takes besides options: its file, or its kind.
std::string checkMeterOperands(CliOptions& options, const CliCommandRow& row)
{
    const std::vector<std::string>& given = options.operands;
    const std::string name = row.word;
    if (row.takesFile) {
        if (given.size() != 1) return "команде " + name + " нужен один файл";
        return {};
    }
    const std::vector<const CliCommandRow*> kinds = kindsOf(options.command);
    if (!kinds.empty()) {
        // The count is part of the predicate, so no operand, two operands and an unknown kind
        // share one error, and given[0] is read only when there is exactly one.
        const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const CliCommandRow* other) {
            return given.size() == 1 && given[0] == other->kind;
        });
        if (kind == kinds.end()) return "команде " + name + " нужен вид пароля: taximeter, shift или admin";
        // Replaces the value parseCommandLine set just before: "password admin" turns
        // TAXIMETER_PASSWORD into ADMIN_PASSWORD. Setting meterCommand from command after this
        // point would lose the choice.
        options.meterCommand = (*kind)->command;
        // The kind is used up and must not pass for a file name. given refers to this vector, so
        // it is empty from here on.
        options.operands.clear();
        return {};
    }
    if (!given.empty()) return "лишний аргумент " + quoted(given.front());
    return {};
}

// What the command takes besides options: its files, or the kind of password.
std::string checkOperands(CliOptions& options)
{
    // Meter commands leave here by their row, so the switch below deals only with the tool's own.
    if (const CliCommandRow* row = cliCommandRowOf(options.command)) return checkMeterOperands(options, *row);
    const std::vector<std::string>& given = options.operands;
    const std::string name = commandName(options.command);
    switch (options.command) {
    case Command::SHOW:
    case Command::VERIFY:
    case Command::TRACE:
        if (given.size() != 1) return "команде " + name + " нужен один файл";
        return {};
    case Command::DIFF:
        if (given.size() != 2) return "команде diff нужны два файла";
        return {};
    // options.port is filled from meters before this check and only when a single meter is named,
    // so the call relies on the order of steps in parseCommandLine.
    case Command::JOURNAL: return checkJournalOperands(given, options.journal, options.port.has_value());
    case Command::RESTORE: {
        if (given.size() != 1) return "команде restore нужен номер записи журнала";
        const std::optional<std::int64_t> number = recordNumberOf(given[0]);
        if (!number) return "номер записи — целое число от 1, а не " + quoted(given[0]);
        options.restoreRecord = *number;
        return {};
    }
    case Command::NONE:
    case Command::PORTS:
        if (!given.empty()) return "лишний аргумент " + quoted(given.front());
        return {};
    }
    // The switch has no default, so a compiler can warn of an own command left without a case.
    // This return serves values that have no enumerator.
    return {};
}

// The one command an option belongs to, or NONE when it belongs to several.
Command onlyCommandOf(unsigned commands)
{
    // Equality, not overlap: the set must consist of exactly this bit. BACKUP_SET has two bits, so
    // --no-backup gives NONE and gets the wording that names the command typed instead.
    for (const Command command : COMMAND_ORDER)
        if (commands == bit(command)) return command;
    return Command::NONE;
}

// Needs the final command, which may stand after its options, as in "--cycles 5 test". The first
// misplaced option is reported before the checks of options that exclude each other.
std::string checkOptionsBelong(const CliOptions& options, const std::vector<UsedOption>& used)
{
    for (const UsedOption& u : used) {
        if ((u.option->commands & bit(options.command)) != 0) continue;
        const Command only = onlyCommandOf(u.option->commands);
        if (only != Command::NONE)
            return "параметр " + quoted(u.asTyped) + " относится только к команде " + commandName(only);
        return "параметр " + quoted(u.asTyped) + " не относится к команде " + commandName(options.command);
    }
    // True for the rows of CLI_COMMANDS and for verify; false for restore, ports and journal, even
    // though these three accept --port.
    const bool fleetAllowed = (FLEET_COMMAND_SET & bit(options.command)) != 0;
    if (std::string error = checkChoice(options.meters, commandName(options.command), fleetAllowed); !error.empty())
        return error;
    if (options.noJournal && options.journal.path) return "--journal и --no-journal вместе не задаются: выберите одно";
    if (options.json && options.output == STANDARD_OUTPUT_NAME)
        return "«-o -» и --json вместе не задаются: стандартный вывод занят строкой JSON";
    return {};
}

// An option that is not known is named only up to the end of its letters: "-p123456" is
// told as "-p…", so that a password typed there by mistake never reaches a log.
std::string unknownOption(std::string_view name, bool more)
{
    // more says that the argument went on after name. The ellipsis then marks the cut, and the
    // rest of the argument stays out of the message.
    return "неизвестный ключ " + std::string(name) + (more ? "…" : "");
}

// How far the letters of a long option's name go: "--password123" is "--password".
std::size_t lettersEnd(std::string_view arg)
{
    // Starts past the two dashes. In "--password123" the first digit is at index 10, so the result
    // is 10. The cast matters because isalpha is undefined for a negative char, which a byte of
    // UTF-8 text can be.
    std::size_t end = 2;
    while (end < arg.size() && (std::isalpha(static_cast<unsigned char>(arg[end])) || arg[end] == '-')) ++end;
    return end;
}

// Whether --json stands anywhere among the options, for the summary of a bad command line.
bool jsonAsked(const std::vector<std::string>& args)
{
    // Looks at the raw arguments, so it also finds a --json after the point where parsing stopped.
    // Only the exact spelling counts, and past "--" the words are operands.
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "--json") return true;
    }
    return false;
}

// Reads the options of one argument that begins with "-"; i moves past a value taken from
// the next argument. An error text when the argument is no good.
struct OptionReader {
    // The three members are references to what parseCommandLine holds, so a reader must not
    // outlive that call.
    const std::vector<std::string>& args;
    CliOptions& options;
    std::vector<UsedOption>& used;

    // Long and short options both end here, so an option cannot be applied without being listed
    // for checkOptionsBelong.
    std::string take(const OptionDefinition& option, const std::string& asTyped, const std::string& value)
    {
        used.push_back({&option, asTyped});
        return option.apply(options, value);
    }

    // The next argument is taken whatever it looks like: "-o -q" gives the file name "-q". i is
    // the caller's loop index, and moving it keeps the value from being read again as an option.
    std::string nextValue(std::size_t& i, const std::string& asTyped, std::string& value) const
    {
        if (i + 1 >= args.size()) return "параметру " + quoted(asTyped) + " нужно значение";
        value = args[++i];
        return {};
    }

    // Works with two cuts of the argument: name runs up to "=" and is looked up, letters stops at
    // the first character that is neither a letter nor a dash and is used in messages. "--port3"
    // has the name "--port3", is not found and is told as "--port…".
    std::string longOption(std::size_t& i)
    {
        const std::string& arg = args[i];
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const std::string letters = arg.substr(0, lettersEnd(arg));
        // Compared by letters, so "--password123" and "--password=123" are refused alike.
        // "--password-file" gets through because its dash and the word after it belong to the
        // letters.
        if (std::find(std::begin(PASSWORD_ON_COMMAND_LINE), std::end(PASSWORD_ON_COMMAND_LINE), letters) !=
            std::end(PASSWORD_ON_COMMAND_LINE))
            return "пароль не принимается в командной строке, где его видят в списке процессов: "
                   "задайте TAXIPROG_PASSWORD или --password-file ФАЙЛ (новый пароль: --new-password-file ФАЙЛ)";
        const OptionDefinition* option = findLongOption(name);
        if (!option) return unknownOption(letters, letters.size() < arg.size());
        std::string value;
        if (eq != std::string::npos) {
            if (!option->valueName) return "параметр " + quoted(name) + " не принимает значения";
            // Only the first "=" divides, so "--device=a=b" gives "a=b". With "--output=" the
            // value is empty and the row's apply refuses it.
            value = arg.substr(eq + 1);
        } else if (option->valueName) {
            if (std::string error = nextValue(i, name, value); !error.empty()) return error;
        }
        return take(*option, name, value);
    }

    // "-qo FILE", "-oFILE": flags one after another, and the first that takes a value takes
    // the rest of the argument, or else the next argument.
    std::string shortOptions(std::size_t& i)
    {
        const std::string arg = args[i];
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const std::string name = std::string("-") + arg[at];
            const OptionDefinition* option = findShortOption(arg[at]);
            // Flags to the left have been applied by now: "-qx" sets quiet and then fails on x,
            // and the record returned with the error shows that.
            if (!option) return unknownOption(name, at + 1 < arg.size());
            if (!option->valueName) {
                if (std::string error = take(*option, name, ""); !error.empty()) return error;
                continue;
            }
            // Once a flag takes a value, the letters after it are no longer flags: "-qofile" sets
            // quiet and names "file", while "-oq" names a file "q".
            std::string value = arg.substr(at + 1);
            // One sign only is dropped, so "-o==a" gives "=a".
            if (value.starts_with('=')) value.erase(0, 1);  // -o=FILE, as it was always taken
            // Asks for the position and not for an empty value: in "-o=" the value is empty too,
            // but it was given, and it must reach apply rather than swallow the next argument.
            if (at + 1 == arg.size())
                if (std::string error = nextValue(i, name, value); !error.empty()) return error;
            return take(*option, name, value);
        }
        // Reached when the argument held nothing but flags, as in "-q".
        return {};
    }
};

// An option that does something else for one command says so on that command's page: trace's
// JSON is its timeline, and nothing else goes anywhere.
struct OptionHelpFor {
    Command command;
    const char* longName;
    const char* help;
};

// longName must repeat the spelling in OPTIONS. A row that matches no option changes nothing, and
// no assertion tells of it.
constexpr OptionHelpFor OPTION_HELP_FOR[] = {
    {Command::TRACE, "--json",
     "вместо событий одна строка JSON на стандартный вывод:\n{\"events\":[…],\"summary\":{…}}"},
    {Command::JOURNAL, "--port", "записи порта N (1..4)"},
    {Command::JOURNAL, "--json",
     "список и show: объект JSON на запись, по строке,\nс \"number\" и всеми полями; check: одна строка\n"
     "{\"whole\":…,\"firstBadRecord\":…}"},
};

// One string_view is enough to compare the texts; comparing two const char* would compare
// addresses.
const char* helpOf(const OptionDefinition& option, Command command)
{
    for (const OptionHelpFor& own : OPTION_HELP_FOR)
        if (own.command == command && std::string_view(own.longName) == option.longName) return own.help;
    return option.help;
}

// Builds the left column of the help, such as "-o, --output ФАЙЛ" or "--force".
std::string optionNames(const OptionDefinition& option)
{
    std::string names = option.shortName ? std::string("-") + option.shortName + ", " : "";
    names += option.longName;
    if (option.valueName) names += std::string(" ") + option.valueName;
    return names;
}

}  // namespace

const char* commandName(Command command) { return wordOf(command); }

// In the order of the help. The password command appears once, by its taximeter row.
std::vector<Command> everyCommand() { return {std::begin(COMMAND_ORDER), std::end(COMMAND_ORDER)}; }

// Null means one of the tool's own commands or NONE, and checkOperands chooses its path by that.
// Otherwise the pointer aims into the constant table.
const CliCommandRow* cliCommandRowOf(Command command)
{
    const std::optional<MeterCommand> meter = meterCommandIn(command);
    return meter ? &cliCommand(*meter) : nullptr;
}

// Lists the exceptions, so a command added later counts as using the line until it is named here.
// NONE gives true as well.
bool usesSerialLine(Command command)
{
    return command != Command::SHOW && command != Command::DIFF && command != Command::TRACE &&
           command != Command::JOURNAL;
}

bool namesAFleet(const CliOptions& options) { return options.meters.several(); }

// NONE asks for the options of the whole tool and takes every row with its general help, since
// OPTION_HELP_FOR has no row for NONE.
std::vector<OptionHelp> optionsOf(Command command)
{
    std::vector<OptionHelp> options;
    for (const OptionDefinition& option : OPTIONS)
        if (command == Command::NONE || (option.commands & bit(command)) != 0)
            options.push_back({optionNames(option), helpOf(option, command)});
    return options;
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommandLine parsed;
    CliOptions& options = parsed.options;
    std::vector<UsedOption> used;
    OptionReader reader{args, options, used};
    bool helpWord = false;
    bool operandsOnly = false;
    // Returns a copy of parsed together with the options applied so far, so a caller sees them
    // beside the error.
    const auto fail = [&](std::string error) {
        parsed.error = std::move(error);
        // The error may come before --json is reached: for "bogus --json" the walk stops at the
        // first word, and this search still sets json.
        options.json = options.json || jsonAsked(args);
        return parsed;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!operandsOnly && arg == "--") {
            operandsOnly = true;  // what follows is files, even when it begins with "-"
            continue;
        }
        // An empty argument and a lone "-" count as plain words. Past "--" everything does, so "--
        // read" names no command and ends as a missing one.
        if (operandsOnly || arg.size() < 2 || arg[0] != '-') {
            if (options.command != Command::NONE || operandsOnly) {
                options.operands.push_back(arg);
            } else if (arg == "help" && !helpWord) {
                // Leaves the command unset, so "help write" goes on to pick write. A second "help"
                // goes to findCommand, which does not know it, and is refused.
                helpWord = true;
                options.help = true;
            } else if (const std::optional<Command> command = findCommand(arg)) {
                options.command = *command;
            } else {
                return fail("неизвестная команда " + quoted(arg));
            }
            continue;
        }
        // arg[1] exists, since shorter arguments were handled above. The reader gets i by
        // reference and may step over a value, and the loop goes on from there.
        const std::string error = arg[1] == '-' ? reader.longOption(i) : reader.shortOptions(i);
        if (!error.empty()) return fail(error);
    }

    // The help or the version, of the tool or of the command; nothing else is checked.
    if (options.help || options.version) return parsed;
    if (options.command == Command::NONE) return fail("не задана команда");
    // Must come before checkOperands, which replaces this value when the password command names
    // its kind.
    options.meterCommand = meterCommandIn(options.command);
    // One meter named plainly is the command's port or device, as it always was.
    if (!options.meters.several() && !options.meters.ports.empty()) options.port = options.meters.ports.front();
    if (!options.meters.several() && !options.meters.devices.empty()) options.device = options.meters.devices.front();
    // Comes after the port is copied, because the journal's check reads it, and before the check
    // of options, so a wrong operand is reported ahead of a misplaced option.
    if (std::string error = checkOperands(options); !error.empty()) return fail(error);
    if (std::string error = checkOptionsBelong(options, used); !error.empty()) return fail(error);
    return parsed;
}

}  // namespace taxi::cli
