// The Russian help of taxiprog-cli: the tool's page with every command, option and exit
// code, and a page of each command with its options, taken from the option table, and
// examples in the forms of the platform it was built for.
#include <algorithm>

#include "cli/common/cli_options.h"
#include "cli/common/terminal_texts.h"
#include "data/block_fields.h"

namespace taxi::cli {

namespace {

// The password file of the examples, where the operator would keep it.
constexpr const char* PASSWORD_FILE = TAXI_PLATFORM("~/.taxiprog-pass", "%USERPROFILE%\\taxiprog-pass.txt");
constexpr const char* SECOND_PORT_DEVICE = TAXI_PLATFORM("/dev/ttyUSB1", "COM7");

constexpr std::size_t OPTION_COLUMN = 23;

// The texts that name the list's length: "17 строк", "17 строками".
static_assert(takesFormOfMany(DATA_LINE_COUNT), "show's and trace's help write «строк» after the list's length");
// clang-format off
constexpr auto SHOW_SUMMARY = joinedText(
    "  show ФАЙЛ                  файл настроек в виде ", decimalText<DATA_LINE_COUNT>(), " строк списка\n");
constexpr auto SHOW_HELP = joinedText(
    "Показывает файл настроек (*.dRk) в виде ", decimalText<DATA_LINE_COUNT>(), " строк списка, с теми же текстами,\n"
    "что и в окне, и предупреждает о каждом ключе, которого write и verify не\n"
    "примут (не в том виде, в каком его пишет программа). С --json — сам блок в\n"
    "виде JSON и предупреждения в \"warnings\".");
constexpr auto TRACE_HELP = joinedText(
    "Читает журнал обмена, записанный при TAXIPROG_TRACE=ФАЙЛ, и показывает его по\n"
    "событиям: время от первого события в мс и в тактах по 55 мс (время раньше\n"
    "предыдущего помечено «время назад»); направление; запрос по имени («чтение\n"
    "настроек», «клише 3», «тариф 5», «дата», «пароль СО») со значениями, как их\n"
    "показывает список (от пароля — только число цифр); ответ по имени кода, с\n"
    "длиной, суммой и частями, блок настроек — ", decimalText<DATA_LINE_COUNT>(), " строками списка; запросы без\n"
    "ответа, отмененные до ответа и не отправленные; сбои чтения; байты, которые\n"
    "очистка перед отправкой отбросила; порт; чем кончился каждый обмен и что\n"
    "показало чтение после записи. В конце — итог: каждый запрос ровно в одном\n"
    "счете. Управляющие символы и байты не UTF-8 журнала показываются как \\x1b.\n"
    "Строки не из журнала называются по номеру и пропускаются; пустой файл, файл\n"
    "без единой строки журнала, папка, устройство, канал или файл больше 512 МБ —\n"
    "код 2. С --json — одна строка {\"events\":[…],\"summary\":{…}}.");
// clang-format on

constexpr const char* EXIT_CODES =
    "Коды завершения:\n"
    "  0  успешно\n"
    "  1  найдены различия\n"
    "  2  неверный вызов, пароль или файл; не записался стандартный вывод; журнал работ\n"
    "     не принял записи об изменении таксометра\n"
    "  3  порт не открывается или пропал во время обмена\n"
    "  4  нет ответа от таксометра\n"
    "  5  таксометр отказал (неверный пароль, смена не закрыта, неверные данные)\n"
    "  6  отменено (Ctrl+C" TAXI_PLATFORM(", SIGTERM, SIGHUP, SIGQUIT", ", Ctrl+Break, закрытие окна") ")\n";

// "  -o, --output ФАЙЛ    файл, куда сохранить", the text's further lines under its first.
std::string optionLines(const OptionHelp& option)
{
    std::string names = "  " + option.names;
    std::string out = names;
    if (displayWidth(names) + 1 > OPTION_COLUMN)
        out += "\n" + std::string(OPTION_COLUMN, ' ');
    else
        out += std::string(OPTION_COLUMN - displayWidth(names), ' ');
    for (const char c : option.text) out += c == '\n' ? "\n" + std::string(OPTION_COLUMN, ' ') : std::string(1, c);
    return out + "\n";
}

std::string optionsText(Command command)
{
    std::string text;
    for (const OptionHelp& option : optionsOf(command)) text += optionLines(option);
    return text;
}

std::string page(Command command, const std::string& usage, const std::string& what, const std::string& examples)
{
    return "Использование: " + usage + "\n\n" + what + "\n\nПараметры:\n" + optionsText(command) + "\nПримеры:\n" +
           examples + "\n" + EXIT_CODES;
}

std::string withPasswordFile(const std::string& example)
{
    std::string text = example;
    const std::string mark = "ПАРОЛЬ";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, mark.size(), PASSWORD_FILE);
    return text;
}

// A command's line in the tool's list: the meter commands' from their rows.
const char* summaryOf(Command command)
{
    if (const CliCommandRow* row = cliCommandRowOf(command)) return row->help.summary;
    switch (command) {
    case Command::PORTS: return "  ports                      порты 1..4: устройство и открывается ли оно\n";
    case Command::SHOW: return SHOW_SUMMARY.chars;
    case Command::VERIFY: return "  verify ФАЙЛ                сравнить таксометр с файлом\n";
    case Command::DIFF: return "  diff A B                   сравнить два файла настроек\n";
    case Command::TRACE: return "  trace ФАЙЛ                 журнал обмена (TAXIPROG_TRACE) по событиям, словами\n";
    case Command::JOURNAL: return JOURNAL_HELP_SUMMARY;
    case Command::RESTORE:
        return "  restore N                  вернуть таксометру настройки, бывшие до записи N журнала\n";
    case Command::NONE: break;
    }
    return "";
}

std::string commandList()
{
    std::string list;
    for (const Command command : everyCommand()) list += summaryOf(command);
    return list;
}

// The tool's own page: what it does, its commands, every option and its exit codes.
std::string toolHelp()
{
    return std::string("Использование: taxiprog-cli КОМАНДА [ПАРАМЕТРЫ]\n"
                       "\n"
                       "Программирование таксометра «Ловента-7Н» из терминала и из сценариев: те же\n"
                       "кадры на линии и те же такты по 55 мс, что и в оконной программе taxiprog.\n"
                       "\n"
                       "Команды:\n") +
           commandList() +
           "  help [КОМАНДА]             справка по команде (то же, что КОМАНДА --help)\n"
           "\n"
           "Параметры (у каждой команды — свои, см. КОМАНДА --help):\n" +
           optionsText(Command::NONE) +
           "\n"
           "Ход обмена с попытками, что остались, выводится на стандартный поток ошибок, если\n"
           "это терминал. Туда же — сообщения оконной программы (\"Нет ответа от таксометра\",\n"
           "\"Неверный пароль доступа\", ...), каждое после \"taxiprog-cli: \" и имени порта.\n"
           "Ctrl+C" TAXI_PLATFORM(" (и SIGTERM, SIGHUP, SIGQUIT)", "") " отменяет обмен, как кнопка Cancel.\n"
                                                                       "\n"
                                                                       "Примеры:\n"
                                                                       "  taxiprog-cli ports\n"
                                                                       "  taxiprog-cli read -o парк.dRk\n" +
           withPasswordFile(TAXI_PLATFORM("  TAXIPROG_PASSWORD=\"$(cat ПАРОЛЬ)\" taxiprog-cli write парк.dRk\n",
                                          "  taxiprog-cli write парк.dRk --password-file ПАРОЛЬ\n")) +
           withPasswordFile("  taxiprog-cli verify --port 2 --password-file ПАРОЛЬ парк.dRk\n") +
           "  taxiprog-cli diff старый.dRk новый.dRk\n"
           "\n" +
           EXIT_CODES;
}

}  // namespace

std::string versionText() { return std::string("taxiprog-cli ") + TAXIPROG_VERSION + "\n"; }

std::string commandHelp(Command command)
{
    if (const CliCommandRow* row = cliCommandRowOf(command))
        return page(command, row->help.usage, row->help.what, withPasswordFile(row->help.examples));
    switch (command) {
    case Command::PORTS:
        return page(command, "taxiprog-cli ports [--port N | --device " TAXI_PLATFORM("ПУТЬ", "ИМЯ") "] [--json]",
                    "Показывает порты 1..4: какое устройство стоит за номером (по тем же правилам,\n"
                    "что и в оконной программе: сначала [PORTS] рабочего файла текущей папки) и\n"
                    "открывается ли оно сейчас; если нет — почему. С --port или --device — один\n"
                    "порт, и код 3, если он не открывается.",
                    "  taxiprog-cli ports\n  taxiprog-cli ports --port 2 --json\n");
    case Command::SHOW:
        return page(command, "taxiprog-cli show ФАЙЛ [--json]", SHOW_HELP.chars,
                    "  taxiprog-cli show парк.dRk\n  taxiprog-cli show парк.dRk --json\n");
    case Command::VERIFY:
        return page(command, "taxiprog-cli verify ФАЙЛ [ПАРАМЕТРЫ]",
                    "Считывает таксометр и сравнивает с файлом: 0, если совпадают, 1 и\n"
                    "отличающиеся строки, если нет. С --json — и блок таксометра. Файл без\n"
                    "настроек или с ключом не в том виде, в каком его пишет программа, — код 2.",
                    std::string("  taxiprog-cli verify парк.dRk\n  taxiprog-cli verify парк.dRk --device ") +
                        SECOND_PORT_DEVICE + "\n");
    case Command::DIFF:
        return page(command, "taxiprog-cli diff A B [--json]",
                    "Сравнивает два файла настроек по строкам списка; вывод и коды те же, что у\n"
                    "verify.",
                    "  taxiprog-cli diff старый.dRk новый.dRk\n");
    case Command::TRACE:
        return page(command, "taxiprog-cli trace ФАЙЛ [--json]", TRACE_HELP.chars,
                    "  taxiprog-cli trace taxiprog-trace.txt\n  taxiprog-cli trace taxiprog-trace.txt --json\n");
    case Command::JOURNAL: return page(command, JOURNAL_HELP_USAGE, JOURNAL_HELP_WHAT, JOURNAL_HELP_EXAMPLES);
    case Command::RESTORE:
        return page(command, "taxiprog-cli restore N [--yes] [--no-backup] [ПАРАМЕТРЫ]",
                    "Отменяет неверную запись: записывает в таксометр настройки, которые он держал\n"
                    "до записи N журнала работ (write, restore или запись из окна после чтения).\n"
                    "Сначала считывает таксометр (его блок идет в журнал как прежний) и\n"
                    "показывает строки, которые изменятся; затем спрашивает подтверждение на\n"
                    "терминале — в сценарии нужен --yes. Запись восстановления идет в журнал\n"
                    "как любая запись и проверяется чтением. Если таксометр уже держит эти\n"
                    "настройки, ничего не записывается.",
                    withPasswordFile("  taxiprog-cli restore 12\n"
                                     "  taxiprog-cli restore 12 --yes --password-file ПАРОЛЬ\n"));
    // The meter commands' pages come from their rows, above; no command: the tool's own page.
    case Command::NONE: break;
    }
    return toolHelp();
}

}  // namespace taxi::cli
