// The Russian help of taxiprog-cli: the tool's page with every command, option and exit
// code, and a page of each command with its options, taken from the option table, and
// examples in the forms of the platform it was built for.
#include <algorithm>

#include "cli/cli_options.h"
#include "cli/terminal_texts.h"

namespace taxi::cli {

namespace {

// The password file of the examples, where the operator would keep it.
constexpr const char* PASSWORD_FILE = TAXI_PLATFORM("~/.taxiprog-pass", "%USERPROFILE%\\taxiprog-pass.txt");
// The device the verify page shows after --device, in each platform's own naming. It is a pointer
// and not a literal, so it cannot be joined to neighbouring literals by placing it between them;
// the verify page adds it through a std::string.
constexpr const char* SECOND_PORT_DEVICE = TAXI_PLATFORM("/dev/ttyUSB1", "COM7");

// The cell where an option's description starts, and the indent of its further lines. It counts
// terminal cells, not bytes: a Cyrillic letter takes two bytes in UTF-8 but one cell, so padding
// by size() would pull descriptions with Russian placeholders to the left.
constexpr std::size_t OPTION_COLUMN = 23;

// Closes the page of a command and the tool's page alike. The platform part sits between adjacent
// literals that the compiler joins, so both arms of TAXI_PLATFORM must stay string literals. The
// numbers are plain text: a change to the ExitCode values has to be repeated here by hand.
constexpr const char* EXIT_CODES =
    "Коды завершения:\n"
    "  0  успешно\n"
    "  1  найдены различия\n"
    "  2  неверный вызов, пароль или файл; не записался стандартный вывод\n"
    "  3  порт не открывается\n"
    "  4  нет ответа от таксометра\n"
    "  5  таксометр отказал (неверный пароль, смена не закрыта, неверные данные)\n"
    "  6  отменено (Ctrl+C" TAXI_PLATFORM(", SIGTERM, SIGHUP, SIGQUIT", ", Ctrl+Break, закрытие окна") ")\n";

// "  -o, --output ФАЙЛ    файл, куда сохранить", the text's further lines under its first.
std::string optionLines(const OptionHelp& option)
{
    std::string names = "  " + option.names;
    // Names of up to 22 cells share the line with the description and keep at least one space
    // before it: 20 cells get 3 spaces, 22 get 1. From 23 cells on, the description moves to a
    // line of its own, indented by the same 23 spaces.
    std::string out = names;
    if (displayWidth(names) + 1 > OPTION_COLUMN)
        out += "\n" + std::string(OPTION_COLUMN, ' ');
    else
        out += std::string(OPTION_COLUMN - displayWidth(names), ' ');
    // Copying byte by byte is right for UTF-8, since the newline byte never occurs inside a
    // multibyte character. A description must not end in a newline itself, or an indented blank
    // line would follow it.
    for (const char c : option.text) out += c == '\n' ? "\n" + std::string(OPTION_COLUMN, ' ') : std::string(1, c);
    return out + "\n";
}

// The options come in the order of the table, each already ended by a newline, so the blocks are
// joined without a separator. With Command::NONE it supplies the option list of the tool's page.
std::string optionsText(Command command)
{
    std::string text;
    for (const OptionHelp& option : optionsOf(command)) text += optionLines(option);
    return text;
}

// The layout shared by the command pages. The usage and the description come without a final
// newline, because the blank line after them is added here; the examples must end with one, or the
// single newline added after them would not leave a blank line before the exit codes.
std::string page(Command command, const std::string& usage, const std::string& what, const std::string& examples)
{
    return "Использование: " + usage + "\n\n" + what + "\n\nПараметры:\n" + optionsText(command) + "\nПримеры:\n" +
           examples + "\n" + EXIT_CODES;
}

// Lets an example be written once with the placeholder ПАРОЛЬ and shown with a path that suits the
// platform. Text without the placeholder comes back unchanged, so examples that use no password
// file may pass through too.
std::string withPasswordFile(const std::string& example)
{
    std::string text = example;
    const std::string mark = "ПАРОЛЬ";
    // Each search starts again from the beginning, which ends only because PASSWORD_FILE does not
    // contain the placeholder itself. A path with ПАРОЛЬ in it would be replaced for ever.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, mark.size(), PASSWORD_FILE);
    return text;
}

// The tool's own page: what it does, its commands, every option and its exit codes.
std::string toolHelp()
{
    // The first literal is wrapped in std::string because two plain literals cannot be added with
    // +. The command list is written by hand, while the options come from the table: a new command
    // needs a line here as well as its own case in commandHelp, but a new option needs only its
    // table entry.
    return std::string("Использование: taxiprog-cli КОМАНДА [ПАРАМЕТРЫ]\n"
                       "\n"
                       "Программирование таксометра «Ловента-7Н» из терминала и из сценариев: те же\n"
                       "кадры на линии и те же такты по 55 мс, что и в оконной программе taxiprog.\n"
                       "\n"
                       "Команды:\n"
                       "  ports                      порты 1..4: устройство и открывается ли оно\n"
                       "  show ФАЙЛ                  файл настроек в виде 17 строк списка\n"
                       "  read [-o ФАЙЛ]             считать настройки из таксометра в файл\n"
                       "  write ФАЙЛ [--no-verify]   записать файл в таксометр и проверить чтением\n"
                       "  verify ФАЙЛ                сравнить таксометр с файлом\n"
                       "  diff A B                   сравнить два файла настроек\n"
                       "  clock                      установить дату и время таксометра по часам компьютера\n"
                       "  password taximeter|shift|admin\n"
                       "                             установить пароль таксометра, сменного отчета или\n"
                       "                             администратора\n"
                       "  test [--cycles N]          проверка связи, N циклов (по умолчанию 3)\n"
                       "  trace ФАЙЛ                 журнал обмена (TAXIPROG_TRACE) по событиям, словами\n"
                       "  help [КОМАНДА]             справка по команде (то же, что КОМАНДА --help)\n"
                       "\n"
                       "Параметры (у каждой команды — свои, см. КОМАНДА --help):\n") +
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

// The line ends with a newline, ready for printing. The journal reports put the same text in their
// heading and cut it at that newline, so the name and version must stay on the first line.
std::string versionText() { return std::string("taxiprog-cli ") + TAXIPROG_VERSION + "\n"; }

// Each command's case gives only its usage, description and examples; page adds the options and
// the exit codes. A command without a case here falls through to the tool's page instead of
// failing.
std::string commandHelp(Command command)
{
    switch (command) {
    // The placeholder after --device follows the platform: a path where devices are files, a name
    // where ports are named. The exit code 3 in the description applies to the form with one port;
    // the plain listing only reports which ports do not open.
    case Command::PORTS:
        return page(command, "taxiprog-cli ports [--port N | --device " TAXI_PLATFORM("ПУТЬ", "ИМЯ") "] [--json]",
                    "Показывает порты 1..4: какое устройство стоит за номером (по тем же правилам,\n"
                    "что и в оконной программе: сначала [PORTS] рабочего файла текущей папки) и\n"
                    "открывается ли оно сейчас; если нет — почему. С --port или --device — один\n"
                    "порт, и код 3, если он не открывается.",
                    "  taxiprog-cli ports\n  taxiprog-cli ports --port 2 --json\n");
    case Command::SHOW:
        return page(command, "taxiprog-cli show ФАЙЛ [--json]",
                    "Показывает файл настроек (*.dRk) в виде 17 строк списка, с теми же текстами,\n"
                    "что и в окне. С --json — сам блок в виде JSON.",
                    "  taxiprog-cli show парк.dRk\n  taxiprog-cli show парк.dRk --json\n");
    // The last example joins two short options in -qo, so the file name must follow directly after
    // it. Only that example holds the placeholder; the first passes through withPasswordFile
    // untouched.
    case Command::READ:
        return page(command, "taxiprog-cli read [-o ФАЙЛ] [ПАРАМЕТРЫ]",
                    "Считывает блок настроек из таксометра. С -o ФАЙЛ сохраняет его в файл по\n"
                    "правилам файлов настроек: новый файл или тот же файл, обновленный на месте\n"
                    "(прочие его строки остаются). Имя берется как есть, без добавления .dRk;\n"
                    "папка файла проверяется до обмена. С -o - текст файла идет на стандартный\n"
                    "вывод. Без -o печатает 17 строк списка. Отмененное чтение файл не трогает.",
                    withPasswordFile("  taxiprog-cli read -o парк.dRk\n"
                                     "  taxiprog-cli read --port 2 --password-file ПАРОЛЬ -qo парк.dRk\n"));
    // The limits named here, 0..65535 for pulses and 0..23 with 0..59 for times, are fixed text,
    // as is the 7,7 seconds. They have to be changed together with the code that enforces them.
    case Command::WRITE:
        return page(command, "taxiprog-cli write ФАЙЛ [--no-verify] [ПАРАМЕТРЫ]",
                    "Записывает файл в таксометр (7,7 с, как в окне), затем считывает блок обратно и\n"
                    "сравнивает с записанным. Различие — ошибка с кодом 1: называется каждая\n"
                    "отличающаяся строка списка, таксометр против файла. Файл без настроек и\n"
                    "значения, которые таксометр получил бы иными (импульсы вне 0..65535, время\n"
                    "не из часов 0..23 и минут 0..59), не записываются: код 2. Запись, прерванная\n"
                    "на полпути, называет строки, которые таксометр принял.",
                    withPasswordFile("  taxiprog-cli write парк.dRk\n"
                                     "  taxiprog-cli write парк.dRk --password-file ПАРОЛЬ --json\n"));
    // The examples start from a std::string because SECOND_PORT_DEVICE is a pointer, and adding a
    // pointer to a literal does not compile. The final newline is added after the device, as page
    // needs it.
    case Command::VERIFY:
        return page(command, "taxiprog-cli verify ФАЙЛ [ПАРАМЕТРЫ]",
                    "Считывает таксометр и сравнивает с файлом: 0, если совпадают, 1 и\n"
                    "отличающиеся строки, если нет. С --json — и блок таксометра. Файл без\n"
                    "настроек — код 2.",
                    std::string("  taxiprog-cli verify парк.dRk\n  taxiprog-cli verify парк.dRk --device ") +
                        SECOND_PORT_DEVICE + "\n");
    // Refers to the verify page for output and codes in place of repeating them, so a change in
    // what verify prints or returns has to hold for diff too, or this text must part from it.
    case Command::DIFF:
        return page(command, "taxiprog-cli diff A B [--json]",
                    "Сравнивает два файла настроек по строкам списка; вывод и коды те же, что у\n"
                    "verify.",
                    "  taxiprog-cli diff старый.dRk новый.dRk\n");
    case Command::CLOCK:
        return page(command, "taxiprog-cli clock [ПАРАМЕТРЫ]",
                    "Устанавливает дату и время таксометра по часам этого компьютера.",
                    "  taxiprog-cli clock\n  taxiprog-cli clock --port 2\n");
    // Two passwords are in play: the new one being set and the access password that lets the
    // change through. The second example therefore names two different files, one for each.
    case Command::PASSWORD:
        return page(command, "taxiprog-cli password taximeter|shift|admin [--new-password-file ФАЙЛ] [ПАРАМЕТРЫ]",
                    "Устанавливает один из трех паролей таксометра: taximeter — пароль таксометра,\n"
                    "shift — сменного отчета, admin — администратора. Новый пароль спрашивается\n"
                    "дважды без эха или берется из первой строки --new-password-file; затем —\n"
                    "пароль доступа.",
                    "  taxiprog-cli password taximeter\n"
                    "  taxiprog-cli password admin --new-password-file новый.txt --password-file старый.txt\n");
    // By the times in this text, the default 3 cycles give their last answer after about 1,2 + 2 ×
    // 4,2 = 9,6 seconds.
    case Command::TEST:
        return page(command, "taxiprog-cli test [--cycles N] [ПАРАМЕТРЫ]",
                    "Проверка связи, как кнопка «ТЕСТ»: N циклов (по умолчанию 3); о каждом —\n"
                    "ответил ли таксометр. Первый цикл дает ответ сразу, за 1,2 с, следующие —\n"
                    "по одному каждые 4,2 с. 0, если таксометр ответил в каждом цикле, иначе 4.",
                    "  taxiprog-cli test\n  taxiprog-cli test --cycles 10 --port 2\n");
    // The description is the operator's key to the trace's output, including that passwords show
    // only as a digit count. The JSON sample at its end gives the two top-level keys, events and
    // summary, which must match what the command prints.
    case Command::TRACE:
        return page(command, "taxiprog-cli trace ФАЙЛ [--json]",
                    "Читает журнал обмена, записанный при TAXIPROG_TRACE=ФАЙЛ, и показывает его по\n"
                    "событиям: время от первого события в мс и в тактах по 55 мс; направление;\n"
                    "запрос по имени («чтение настроек», «клише 3», «тариф 5», «дата», «пароль СО»)\n"
                    "со значениями, как их показывает список (от пароля — только число цифр);\n"
                    "ответ по имени кода, с длиной и тем, сходится ли сумма, и частями, если он\n"
                    "пришел частями; запросы без ответа; порт; чем кончился каждый обмен. В конце —\n"
                    "итог: запросы, ответы, запросы без ответа. Строки не из журнала называются по\n"
                    "номеру и пропускаются; пустой файл или файл без единой строки журнала — код 2.\n"
                    "С --json — одна строка {\"events\":[…],\"summary\":{…}}.",
                    "  taxiprog-cli trace taxiprog-trace.txt\n  taxiprog-cli trace taxiprog-trace.txt --json\n");
    // Breaks out of the switch to the tool's page below. There is no default label, so a compiler
    // that checks enum switches can point out a command that has no page.
    case Command::NONE: break;
    }
    return toolHelp();
}

}  // namespace taxi::cli
