// The commands of taxiprog-cli: its own, each a value of Command, and the meter commands, one
// row each beside the line's table (link/meter_command_table.h) with the command's word, the kind
// that picks it where one word has several rows, the file it takes, the prompt of a new password
// it asks for, and its help. The order of the tool's list of commands is here too, so a new meter
// command is a row and its place in that list, and its options come from the option table.
#pragma once

#include <cstddef>
#include <optional>

#include "cli/common/joined_text.h"
#include "data/block_fields.h"
#include "data/device_data.h"
#include "forms/prompt_rules.h"
#include "link/meter_command_table.h"

namespace taxi::cli {

// The tool's own commands. A meter command is a Command as well, numbered from
// FIRST_METER_COMMAND by its MeterCommand (commandOf), so it needs no value of its own here.
enum class Command { NONE, PORTS, SHOW, VERIFY, DIFF, TRACE, JOURNAL, RESTORE };
inline constexpr int FIRST_METER_COMMAND = 16;
static_assert(static_cast<int>(Command::RESTORE) < FIRST_METER_COMMAND,
              "the tool's own commands number below the meter commands");

constexpr Command commandOf(MeterCommand command)
{
    return static_cast<Command>(FIRST_METER_COMMAND + static_cast<int>(command));
}

// The meter command a Command stands for; nothing for the tool's own.
constexpr std::optional<MeterCommand> meterCommandIn(Command command)
{
    const int n = static_cast<int>(command) - FIRST_METER_COMMAND;
    if (n < 0 || n >= static_cast<int>(METER_COMMAND_COUNT)) return std::nullopt;
    return static_cast<MeterCommand>(n);
}

// A command's help: its line in the tool's list of commands, and its own page. "ПАРОЛЬ" in the
// examples stands for the password file of the platform.
struct CliCommandHelp {
    const char* summary = nullptr;  // the whole line (or lines) of the list, aligned
    const char* usage = nullptr;
    const char* what = nullptr;
    const char* examples = nullptr;
};

struct CliCommandRow {
    MeterCommand command;
    const char* word;
    const char* kind = nullptr;  // where one word has several rows: the operand that picks this one
    bool takesFile = false;      // its one operand is a settings file
    const char* newPasswordPrompt = nullptr;
    CliCommandHelp help{};  // the word's first row holds the help of all its rows
};

// clang-format off
// The help texts that name a figure of the block's tables.
inline constexpr auto READ_HELP = joinedText(
    "Считывает блок настроек из таксометра. С -o ФАЙЛ сохраняет его в файл по\n"
    "правилам файлов настроек: новый файл или тот же файл, обновленный на месте\n"
    "(прочие его строки остаются). Имя берется как есть, без добавления .dRk;\n"
    "папка файла проверяется до обмена. С -o - текст файла идет на стандартный\n"
    "вывод. Без -o печатает ", decimalText<DATA_LINE_COUNT>(), " строк списка. Отмененное чтение файл не трогает.");
static_assert(takesFormOfMany(DATA_LINE_COUNT), "the read's help writes «строк» after the list's length");

inline constexpr auto WRITE_HELP = joinedText(
    "Записывает файл в таксометр (7,7 с, как в окне), затем считывает блок обратно и\n"
    "сравнивает с записанным. Различие — ошибка с кодом 1: называется каждая\n"
    "отличающаяся строка списка, таксометр против файла. Файл без настроек или с\n"
    "ключом не в том виде, в каком его пишет программа (число в другой записи или\n"
    "вне границ окна правки, импульсы ниже ", decimalText<PULSES_FIELD.editor.least>(),
    ", нет ключа, клише длиннее ", decimalText<HEADER_LINE_LENGTH>(), " байт\n"
    "или в UTF-8), не записывается, и ключ называется: код 2. Запись, прерванная\n"
    "на полпути, называет строки, которые таксометр принял, и те, что ушли к нему,\n"
    "но не подтверждены. Об успехе говорится только после проверочного чтения.");
static_assert(takesGenitivePlural(HEADER_LINE_LENGTH), "the write's help writes «байт» after a header line's length");

inline constexpr CliCommandRow CLI_COMMANDS[] = {
    {.command = MeterCommand::READ,
     .word = "read",
     .help = {
         "  read [-o ФАЙЛ]             считать настройки из таксометра в файл\n",
         "taxiprog-cli read [-o ФАЙЛ] [ПАРАМЕТРЫ]",
         READ_HELP.chars,
         "  taxiprog-cli read -o парк.dRk\n"
         "  taxiprog-cli read --port 2 --password-file ПАРОЛЬ -qo парк.dRk\n"}},
    {.command = MeterCommand::WRITE,
     .word = "write",
     .takesFile = true,
     .help = {
         "  write ФАЙЛ [--no-verify]   записать файл в таксометр и проверить чтением\n",
         "taxiprog-cli write ФАЙЛ [--no-verify] [ПАРАМЕТРЫ]",
         WRITE_HELP.chars,
         "  taxiprog-cli write парк.dRk\n"
         "  taxiprog-cli write парк.dRk --password-file ПАРОЛЬ --json\n"}},
    {.command = MeterCommand::DATE_TIME,
     .word = "clock",
     .help = {
         "  clock                      установить дату и время таксометра по часам компьютера\n",
         "taxiprog-cli clock [ПАРАМЕТРЫ]",
         "Устанавливает дату и время таксометра по часам этого компьютера.",
         "  taxiprog-cli clock\n  taxiprog-cli clock --port 2\n"}},
    {.command = MeterCommand::TAXIMETER_PASSWORD,
     .word = "password",
     .kind = "taximeter",
     .newPasswordPrompt = NEW_TAXIMETER_PASSWORD_CAPTION,
     .help = {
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
     .word = "password",
     .kind = "shift",
     .newPasswordPrompt = NEW_SHIFT_PASSWORD_CAPTION},
    {.command = MeterCommand::ADMIN_PASSWORD,
     .word = "password",
     .kind = "admin",
     .newPasswordPrompt = NEW_ADMIN_PASSWORD_CAPTION},
    {.command = MeterCommand::LINK_TEST,
     .word = "test",
     .help = {
         "  test [--cycles N]          проверка связи, N циклов (по умолчанию 3)\n",
         "taxiprog-cli test [--cycles N] [ПАРАМЕТРЫ]",
         "Проверка связи, как кнопка «ТЕСТ»: N циклов (по умолчанию 3); о каждом —\n"
         "ответил ли таксометр. Первый цикл дает ответ сразу, за 1,2 с, следующие —\n"
         "по одному каждые 4,2 с. 0, если таксометр ответил в каждом цикле, иначе 4.",
         "  taxiprog-cli test\n  taxiprog-cli test --cycles 10 --port 2\n"}},
};
// clang-format on

// Every command in the order the tool's help lists them; a word of several rows by its first.
inline constexpr Command COMMAND_ORDER[] = {
    Command::PORTS,
    Command::SHOW,
    commandOf(MeterCommand::READ),
    commandOf(MeterCommand::WRITE),
    Command::VERIFY,
    Command::DIFF,
    commandOf(MeterCommand::DATE_TIME),
    commandOf(MeterCommand::TAXIMETER_PASSWORD),
    commandOf(MeterCommand::LINK_TEST),
    Command::TRACE,
    Command::JOURNAL,
    Command::RESTORE,
};

constexpr const CliCommandRow& cliCommand(MeterCommand command)
{
    return CLI_COMMANDS[static_cast<std::size_t>(command)];
}

constexpr bool sameWord(const char* a, const char* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The first row with the row's word: the one the help and the list of commands go by.
constexpr const CliCommandRow& firstRowOfWord(const CliCommandRow& row)
{
    for (const CliCommandRow& other : CLI_COMMANDS)
        if (sameWord(other.word, row.word)) return other;
    return row;
}

// Whether each word's first row stands once in COMMAND_ORDER and has its help, each row of a word
// of several rows has a kind of its own, and each command that carries a new password has its prompt.
constexpr bool cliCommandsComplete()
{
    for (const CliCommandRow& row : CLI_COMMANDS) {
        const CliCommandRow& first = firstRowOfWord(row);
        for (const CliCommandRow& other : CLI_COMMANDS)
            if (&other != &row && sameWord(other.word, row.word) && other.kind && row.kind &&
                sameWord(other.kind, row.kind))
                return false;
        int listed = 0;
        for (const Command command : COMMAND_ORDER) listed += command == commandOf(row.command);
        if (listed != (&first == &row ? 1 : 0)) return false;
        // The text of the page is left out: where it is joined from the tables, a sanitizing
        // build does not take its address for a constant here.
        if (!first.help.summary || !first.help.usage || !first.help.examples) return false;
        if (&first != &row && (!row.kind || !first.kind)) return false;
        const bool asksNewPassword = meterCommand(row.command).carries == Carried::NEW_PASSWORD;
        if (asksNewPassword != (row.newPasswordPrompt != nullptr)) return false;
    }
    return true;
}
static_assert(oneRowForEachCommand(CLI_COMMANDS), "CLI_COMMANDS needs one row for each MeterCommand, in its order");
static_assert(cliCommandsComplete(), "a meter command's word is missing from COMMAND_ORDER, or its help, kind or "
                                     "new-password prompt is missing");

}  // namespace taxi::cli
