// The commands that work with the meter, one row each: the main window's button, the exchange
// it runs and its progress step, what the operator is asked before it, how its endings are told,
// its name in a line trace, and its word and help in taxiprog-cli. The window program, the
// engine, the line trace and taxiprog-cli all read this table, so a command is described once.
#pragma once

#include <cstdint>

#include "data/captions.h"
#include "forms/main_window_controls.h"
#include "link/command_texts.h"
#include "link/exchange_ending.h"
#include "link/request_frame.h"

namespace taxi {

// The engine's operations; each one's states are its number * 256 + its step.
enum class ExchangeOperation {
    NONE = 0,  // the link test, which runs a cycle of its own
    READ = 1,
    PASSWORD_TAXIMETER = 2,
    PASSWORD_SHIFT = 3,
    PASSWORD_ADMIN = 4,
    WRITE = 5,
    DATE_TIME = 6,
};

enum class MeterCommand { READ, WRITE, DATE_TIME, TAXIMETER_PASSWORD, SHIFT_PASSWORD, ADMIN_PASSWORD, LINK_TEST };

// How a message box is drawn; NONE: nothing is shown.
enum class BoxKind { NONE, PLAIN, WARNING, ERROR };

struct CommandMessage {
    BoxKind box = BoxKind::NONE;
    const char* text = nullptr;
    const char* caption = nullptr;
};

// One ending that a command tells apart from its other failures.
struct EndingMessage {
    ExchangeEnding ending = ExchangeEnding::SUCCESS;
    CommandMessage message{};
};

// A command's help in taxiprog-cli: its line in the tool's list of commands, and its own page.
// "ПАРОЛЬ" in the examples stands for the password file of the platform.
struct CliCommandHelp {
    const char* summary = nullptr;  // the whole line (or lines) of the list, aligned
    const char* usage = nullptr;
    const char* what = nullptr;
    const char* examples = nullptr;
};

struct MeterCommandRow {
    MeterCommand command;
    ButtonPlace button;
    ExchangeOperation operation = ExchangeOperation::NONE;
    bool needsPort = true;  // its button is enabled only while a port is chosen
    int progressStep = 0;   // the exchange window's progress: (step + 1) * progressStep
    // The one request of a command that sends a single request and takes every answer but
    // "shift open" as done; its name in a line trace. 0 and nullptr for the others.
    std::uint8_t singleRequest = 0;
    const char* requestName = nullptr;
    // What is asked before the exchange, in this order: the block checked against what the line
    // carries, a new password typed twice (its prompt), the access password (always), the clock.
    bool checksWriteLimits = false;
    const char* newPasswordPrompt = nullptr;
    bool asksClock = false;
    // How the ending is told after the engine's own messages: success, one ending told apart,
    // and every other failure.
    CommandMessage success{};
    EndingMessage told{};
    CommandMessage failure{};
    // taxiprog-cli: the command's word, and its kind where one word has several rows.
    const char* cliWord = nullptr;
    const char* cliKind = nullptr;
    CliCommandHelp cliHelp{};
};

// clang-format off
inline constexpr MeterCommandRow METER_COMMANDS[] = {
    {.command = MeterCommand::READ,
     .button = {MainWindowControl::READ, "Из таксометра", ButtonRow::TOP, 0, 0, 57, 19},
     .operation = ExchangeOperation::READ,
     .progressStep = 33,
     .success = {BoxKind::NONE, READ_DONE_TEXT, nullptr},  // the list shows the block
     .told = {ExchangeEnding::WRONG_PASSWORD, {BoxKind::ERROR, WRONG_PASSWORD_TEXT, ERROR_CAPTION}},
     .cliWord = "read",
     .cliHelp = {
         "  read [-o ФАЙЛ]             считать настройки из таксометра в файл\n",
         "taxiprog-cli read [-o ФАЙЛ] [ПАРАМЕТРЫ]",
         "Считывает блок настроек из таксометра. С -o ФАЙЛ сохраняет его в файл по\n"
         "правилам файлов настроек: новый файл или тот же файл, обновленный на месте\n"
         "(прочие его строки остаются). Имя берется как есть, без добавления .dRk;\n"
         "папка файла проверяется до обмена. С -o - текст файла идет на стандартный\n"
         "вывод. Без -o печатает 17 строк списка. Отмененное чтение файл не трогает.",
         "  taxiprog-cli read -o парк.dRk\n"
         "  taxiprog-cli read --port 2 --password-file ПАРОЛЬ -qo парк.dRk\n"}},
    {.command = MeterCommand::WRITE,
     .button = {MainWindowControl::WRITE, "В таксометр", ButtonRow::TOP, 59, 0, 53, 19},
     .operation = ExchangeOperation::WRITE,
     .progressStep = 3,
     .checksWriteLimits = true,
     .success = {BoxKind::PLAIN, WRITE_DONE_TEXT, "Ok"},  // Latin O and k
     // Nine misses at tariff 1 end the write as done, yet no tariff reached the meter: the
     // operator must not read that as a full success.
     .told = {ExchangeEnding::TARIFFS_NOT_TAKEN, {BoxKind::WARNING, TARIFFS_NOT_TAKEN_TEXT, "Внимание"}},
     .cliWord = "write",
     .cliHelp = {
         "  write ФАЙЛ [--no-verify]   записать файл в таксометр и проверить чтением\n",
         "taxiprog-cli write ФАЙЛ [--no-verify] [ПАРАМЕТРЫ]",
         "Записывает файл в таксометр (7,7 с, как в окне), затем считывает блок обратно и\n"
         "сравнивает с записанным. Различие — ошибка с кодом 1: называется каждая\n"
         "отличающаяся строка списка, таксометр против файла. Файл без настроек или с\n"
         "ключом не в том виде, в каком его пишет программа (число в другой записи или\n"
         "вне границ окна правки, импульсы ниже 200, нет ключа, клише длиннее 24 байт\n"
         "или в UTF-8), не записывается, и ключ называется: код 2. Запись, прерванная\n"
         "на полпути, называет строки, которые таксометр принял, и те, что ушли к нему,\n"
         "но не подтверждены. Об успехе говорится только после проверочного чтения.",
         "  taxiprog-cli write парк.dRk\n"
         "  taxiprog-cli write парк.dRk --password-file ПАРОЛЬ --json\n"}},
    {.command = MeterCommand::DATE_TIME,
     .button = {MainWindowControl::DATE_TIME, "Дата и время", ButtonRow::BOTTOM, 0, 169, 59, 19},
     .operation = ExchangeOperation::DATE_TIME,
     .progressStep = 20,
     .asksClock = true,
     .success = {BoxKind::PLAIN, CLOCK_SET_TEXT, DONE_CAPTION},
     // Said after every exchange that did not set the clock, a cancelled one too.
     .failure = {BoxKind::ERROR, CLOCK_NOT_SET_TEXT, "Ошибка!"},
     .cliWord = "clock",
     .cliHelp = {
         "  clock                      установить дату и время таксометра по часам компьютера\n",
         "taxiprog-cli clock [ПАРАМЕТРЫ]",
         "Устанавливает дату и время таксометра по часам этого компьютера.",
         "  taxiprog-cli clock\n  taxiprog-cli clock --port 2\n"}},
    {.command = MeterCommand::TAXIMETER_PASSWORD,
     .button = {MainWindowControl::TAXIMETER_PASSWORD, "Пароль такс.", ButtonRow::BOTTOM, 59, 169, 57, 19},
     .operation = ExchangeOperation::PASSWORD_TAXIMETER,
     .progressStep = 33,
     .singleRequest = CommandCode::SET_TAXIMETER_PASSWORD,
     .requestName = "пароль такс.",
     .newPasswordPrompt = "Введите новый пароль таксометра",
     .success = {BoxKind::PLAIN, "Пароль таксометра установлен", DONE_CAPTION},
     .cliWord = "password",
     .cliKind = "taximeter",
     // The page of the word "password", for its three kinds.
     .cliHelp = {
         "  password taximeter|shift|admin\n"
         "                             установить пароль таксометра, сменного отчета или\n"
         "                             администратора\n",
         "taxiprog-cli password taximeter|shift|admin [--new-password-file ФАЙЛ] [ПАРАМЕТРЫ]",
         "Устанавливает один из трех паролей таксометра: taximeter — пароль таксометра,\n"
         "shift — сменного отчета, admin — администратора. Новый пароль спрашивается\n"
         "дважды без эха или берется из первой строки --new-password-file; затем —\n"
         "пароль доступа.",
         "  taxiprog-cli password taximeter\n"
         "  taxiprog-cli password admin --new-password-file новый.txt --password-file старый.txt\n"}},
    {.command = MeterCommand::SHIFT_PASSWORD,
     .button = {MainWindowControl::SHIFT_PASSWORD, "Пароль СО", ButtonRow::BOTTOM, 116, 169, 56, 19},
     .operation = ExchangeOperation::PASSWORD_SHIFT,
     .progressStep = 33,
     .singleRequest = CommandCode::SET_SHIFT_PASSWORD,
     .requestName = "пароль СО",
     .newPasswordPrompt = "Введите новый пароль сменного отчета",
     .success = {BoxKind::PLAIN, "Пароль сменного отчета установлен", DONE_CAPTION},
     .cliWord = "password",
     .cliKind = "shift"},
    {.command = MeterCommand::ADMIN_PASSWORD,
     .button = {MainWindowControl::ADMIN_PASSWORD, "Пароль админ.", ButtonRow::BOTTOM, 172, 169, 58, 19},
     .operation = ExchangeOperation::PASSWORD_ADMIN,
     .progressStep = 33,
     .singleRequest = CommandCode::SET_ADMIN_PASSWORD,
     .requestName = "пароль админ.",
     .newPasswordPrompt = "Введите новый пароль администратора",
     .success = {BoxKind::PLAIN, "Пароль администратора установлен", DONE_CAPTION},
     .cliWord = "password",
     .cliKind = "admin"},
    {.command = MeterCommand::LINK_TEST,
     .button = {MainWindowControl::LINK_TEST, "ТЕСТ", ButtonRow::BOTTOM, 230, 169, 46, 19},
     .needsPort = false,
     .cliWord = "test",
     .cliHelp = {
         "  test [--cycles N]          проверка связи, N циклов (по умолчанию 3)\n",
         "taxiprog-cli test [--cycles N] [ПАРАМЕТРЫ]",
         "Проверка связи, как кнопка «ТЕСТ»: N циклов (по умолчанию 3); о каждом —\n"
         "ответил ли таксометр. Первый цикл дает ответ сразу, за 1,2 с, следующие —\n"
         "по одному каждые 4,2 с. 0, если таксометр ответил в каждом цикле, иначе 4.",
         "  taxiprog-cli test\n  taxiprog-cli test --cycles 10 --port 2\n"}},
};
// clang-format on

// The row of a command; every command has one.
constexpr const MeterCommandRow& meterCommand(MeterCommand command)
{
    for (const MeterCommandRow& row : METER_COMMANDS)
        if (row.command == command) return row;
    return METER_COMMANDS[0];
}

// The row of the command that runs operation; nullptr for NONE.
constexpr const MeterCommandRow* meterCommandOf(ExchangeOperation operation)
{
    if (operation == ExchangeOperation::NONE) return nullptr;
    for (const MeterCommandRow& row : METER_COMMANDS)
        if (row.operation == operation) return &row;
    return nullptr;
}

// The row of the command behind a main-window button; nullptr for the other controls.
constexpr const MeterCommandRow* meterCommandOfButton(MainWindowControl control)
{
    for (const MeterCommandRow& row : METER_COMMANDS)
        if (row.button.control == control) return &row;
    return nullptr;
}

// The row of the single-request command that sends request; nullptr for any other request.
constexpr const MeterCommandRow* meterCommandSending(std::uint8_t request)
{
    for (const MeterCommandRow& row : METER_COMMANDS)
        if (row.singleRequest != 0 && row.singleRequest == request) return &row;
    return nullptr;
}

// What a command tells after its exchange ended so.
constexpr const CommandMessage& messageAfter(const MeterCommandRow& row, ExchangeEnding ending)
{
    if (ending == ExchangeEnding::SUCCESS) return row.success;
    if (row.told.message.box != BoxKind::NONE && ending == row.told.ending) return row.told.message;
    return row.failure;
}

}  // namespace taxi
