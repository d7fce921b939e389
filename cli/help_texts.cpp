#include "cli/help_texts.h"

namespace taxi::cli {

namespace {

constexpr const char* EXIT_CODES = "Коды завершения:\n"
                                   "  0  успешно\n"
                                   "  1  найдены различия\n"
                                   "  2  неверный вызов, пароль или файл\n"
                                   "  3  порт не открывается\n"
                                   "  4  нет ответа от таксометра\n"
                                   "  5  таксометр отказал (неверный пароль, смена не закрыта, неверные данные)\n"
                                   "  6  отменено (Ctrl+C)\n";

constexpr const char* PORT_OPTIONS =
    "  --port N             порт 1..4, как в оконной программе: устройство берется из\n"
    "                       раздела [PORTS] рабочего файла dRk.cfG текущей папки\n"
    "                       (COM1=/dev/ttyUSB0), иначе из списка портов системы;\n"
    "                       без --port и --device — порт 1\n"
    "  --device ПУТЬ        устройство напрямую: /dev/ttyUSB0, в Windows COM7\n";

constexpr const char* PASSWORD_OPTIONS =
    "  --password-file ФАЙЛ пароль доступа из первой строки файла; иначе из переменной\n"
    "                       TAXIPROG_PASSWORD; иначе спрашивается без эха, если ввод —\n"
    "                       терминал. Пароль — не больше шести цифр, пустой тоже годится.\n"
    "                       В командной строке пароль не принимается никогда; набранный\n"
    "                       как TAXIPROG_PASSWORD=123 он остался бы в истории оболочки.\n";

constexpr const char* OUTPUT_OPTIONS =
    "  -q, --quiet          без полосы хода обмена\n"
    "  --json               в конце одна строка JSON на стандартный вывод:\n"
    "                       {\"command\":…,\"result\":…,\"message\":…,\"differences\":[…]}\n"
    "  -h, --help           справка\n";

std::string page(const std::string& usage, const std::string& what, const std::string& options,
                 const std::string& examples)
{
    return "Использование: " + usage + "\n\n" + what + "\n\nПараметры:\n" + options + "\nПримеры:\n" + examples + "\n" +
           EXIT_CODES;
}

std::string meterOptions() { return std::string(PORT_OPTIONS) + PASSWORD_OPTIONS + OUTPUT_OPTIONS; }

// The tool's own page: what it does, its commands and its exit codes.
std::string toolHelp()
{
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
                       "  help [КОМАНДА]             справка по команде (то же, что КОМАНДА --help)\n"
                       "\n"
                       "Общие параметры:\n") +
           meterOptions() +
           "\n"
           "Ход обмена с попытками, что остались, выводится на стандартный поток ошибок, если\n"
           "это терминал. Туда же — сообщения оконной программы (\"Нет ответа от таксометра\",\n"
           "\"Неверный пароль доступа\", ...). Ctrl+C отменяет обмен, как кнопка Cancel.\n"
           "\n"
           "Примеры:\n"
           "  taxiprog-cli ports\n"
           "  taxiprog-cli read -o парк.dRk\n"
           "  TAXIPROG_PASSWORD=\"$(cat ~/.taxiprog-pass)\" taxiprog-cli write парк.dRk\n"
           "  taxiprog-cli verify --port 2 --password-file ~/.taxiprog-pass парк.dRk\n"
           "  taxiprog-cli diff старый.dRk новый.dRk\n"
           "\n" +
           EXIT_CODES;
}

}  // namespace

std::string commandHelp(Command command)
{
    switch (command) {
    case Command::PORTS:
        return page("taxiprog-cli ports [--json]",
                    "Показывает порты 1..4: какое устройство стоит за номером (по тем же правилам,\n"
                    "что и в оконной программе: сначала [PORTS] рабочего файла текущей папки) и\n"
                    "открывается ли оно сейчас; если нет — почему.",
                    OUTPUT_OPTIONS, "  taxiprog-cli ports\n  taxiprog-cli ports --json\n");
    case Command::SHOW:
        return page("taxiprog-cli show ФАЙЛ [--json]",
                    "Показывает файл настроек (*.dRk) в виде 17 строк списка, с теми же текстами,\n"
                    "что и в окне. С --json — сам блок в виде JSON.",
                    OUTPUT_OPTIONS, "  taxiprog-cli show парк.dRk\n  taxiprog-cli show парк.dRk --json\n");
    case Command::READ:
        return page("taxiprog-cli read [-o ФАЙЛ] [ПАРАМЕТРЫ]",
                    "Считывает блок настроек из таксометра. С -o ФАЙЛ сохраняет его в файл по\n"
                    "правилам файлов настроек: новый файл или тот же файл, обновленный на месте\n"
                    "(прочие его строки остаются). Имя берется как есть, без добавления .dRk.\n"
                    "Без -o печатает 17 строк списка. Отмененное чтение файл не трогает.",
                    std::string("  -o, --output ФАЙЛ    файл, куда сохранить\n") + meterOptions(),
                    "  taxiprog-cli read -o парк.dRk\n  taxiprog-cli read --port 2 --password-file ~/.taxiprog-pass -o "
                    "парк.dRk\n");
    case Command::WRITE:
        return page(
            "taxiprog-cli write ФАЙЛ [--no-verify] [ПАРАМЕТРЫ]",
            "Записывает файл в таксометр (7,7 с, как в окне), затем считывает блок обратно и\n"
            "сравнивает с записанным. Различие — ошибка с кодом 1: называется каждая\n"
            "отличающаяся строка списка, таксометр против файла.",
            std::string("  --no-verify          без проверочного чтения\n") + meterOptions(),
            "  taxiprog-cli write парк.dRk\n  taxiprog-cli write парк.dRk --password-file ~/.taxiprog-pass --json\n");
    case Command::VERIFY:
        return page("taxiprog-cli verify ФАЙЛ [ПАРАМЕТРЫ]",
                    "Считывает таксометр и сравнивает с файлом: 0, если совпадают, 1 и\n"
                    "отличающиеся строки, если нет.",
                    meterOptions(), "  taxiprog-cli verify парк.dRk\n");
    case Command::DIFF:
        return page("taxiprog-cli diff A B [--json]",
                    "Сравнивает два файла настроек по строкам списка; вывод и коды те же, что у\n"
                    "verify.",
                    OUTPUT_OPTIONS, "  taxiprog-cli diff старый.dRk новый.dRk\n");
    case Command::CLOCK:
        return page("taxiprog-cli clock [ПАРАМЕТРЫ]",
                    "Устанавливает дату и время таксометра по часам этого компьютера.", meterOptions(),
                    "  taxiprog-cli clock\n  taxiprog-cli clock --port 2\n");
    case Command::PASSWORD:
        return page("taxiprog-cli password taximeter|shift|admin [--new-password-file ФАЙЛ] [ПАРАМЕТРЫ]",
                    "Устанавливает один из трех паролей таксометра: taximeter — пароль таксометра,\n"
                    "shift — сменного отчета, admin — администратора. Новый пароль спрашивается\n"
                    "дважды без эха или берется из первой строки --new-password-file; затем —\n"
                    "пароль доступа.",
                    std::string("  --new-password-file ФАЙЛ  новый пароль, не больше шести цифр\n") + meterOptions(),
                    "  taxiprog-cli password taximeter\n"
                    "  taxiprog-cli password admin --new-password-file новый.txt --password-file старый.txt\n");
    case Command::TEST:
        return page("taxiprog-cli test [--cycles N] [ПАРАМЕТРЫ]",
                    "Проверка связи, как кнопка «ТЕСТ»: N циклов (по умолчанию 3, каждый 4,2 с);\n"
                    "о каждом — ответил ли таксометр. 0, если ответил в каждом цикле, иначе 4.",
                    std::string("  --cycles N           число циклов, 1..1000\n") + meterOptions(),
                    "  taxiprog-cli test\n  taxiprog-cli test --cycles 10 --port 2\n");
    case Command::NONE: break;
    }
    return toolHelp();
}

}  // namespace taxi::cli
