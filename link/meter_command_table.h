// The commands that work with the meter, as the line knows them, one row each: the exchange a
// command runs and its progress step, what its requests carry from the operator, the single
// request it sends and that request's name in a line trace, and how its endings are told. The
// engine, the line trace and both programs read this table; each program keeps a table of its
// own beside it for what only it shows (ui/window_command_table.h,
// cli/common/cli_command_table.h), checked like this one to hold one row for every command.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/captions.h"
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

// In the order of the rows of every table of the commands.
enum class MeterCommand { READ, WRITE, DATE_TIME, TAXIMETER_PASSWORD, SHIFT_PASSWORD, ADMIN_PASSWORD, LINK_TEST };

// How many commands there are. The switch names every command, so one added to MeterCommand
// fails the build here until it is counted (as one more than the last); every table of the
// commands that then lacks its row fails its check.
constexpr std::size_t meterCommandCount()
{
    constexpr MeterCommand last = MeterCommand::LINK_TEST;
    switch (last) {
    case MeterCommand::READ:
    case MeterCommand::WRITE:
    case MeterCommand::DATE_TIME:
    case MeterCommand::TAXIMETER_PASSWORD:
    case MeterCommand::SHIFT_PASSWORD:
    case MeterCommand::ADMIN_PASSWORD:
    case MeterCommand::LINK_TEST: break;
    }
    return static_cast<std::size_t>(last) + 1;
}
inline constexpr std::size_t METER_COMMAND_COUNT = meterCommandCount();

// Whether a table of the commands holds one row for each, in MeterCommand's order.
template <typename Row, std::size_t N>
constexpr bool oneRowForEachCommand(const Row (&rows)[N])
{
    if (N != METER_COMMAND_COUNT) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].command != static_cast<MeterCommand>(i)) return false;
    return true;
}

// What an exchange's requests carry besides the access password, which each program gets from
// the operator before the exchange: the block (which a write checks against what the line can
// carry first), a new password, or the clock.
enum class Carried { NOTHING, BLOCK, NEW_PASSWORD, CLOCK };

// The answer a single request waits for: its code (0: any code the meter gives), what it holds,
// and the code's name in a line trace.
struct AnswerForm {
    std::uint8_t code = 0;
    AnswerHolds holds = AnswerHolds::CODE_ONLY;
    const char* name = nullptr;
};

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

struct MeterCommandRow {
    MeterCommand command;
    ExchangeOperation operation = ExchangeOperation::NONE;
    int progressStep = 0;  // the exchange window's progress: (step + 1) * progressStep
    Carried carries = Carried::NOTHING;
    // The one request of a command that sends a single request of its own, and its name in a
    // line trace; 0 and nullptr for the others (the read's request, which the link test sends
    // too, is named apart). Its answer, when it waits for one code.
    std::uint8_t singleRequest = 0;
    const char* requestName = nullptr;
    AnswerForm answer{};
    // How the ending is told after the engine's own messages: success, one ending told apart,
    // and every other failure.
    CommandMessage success{};
    EndingMessage told{};
    CommandMessage failure{};
};

// clang-format off
inline constexpr MeterCommandRow METER_COMMANDS[] = {
    {.command = MeterCommand::READ,
     .operation = ExchangeOperation::READ,
     .progressStep = 33,
     .answer = {ReplyCode::SETTINGS_FOLLOW, AnswerHolds::BLOCK, "блок настроек"},
     .success = {BoxKind::NONE, READ_DONE_TEXT, nullptr},  // the list shows the block
     .told = {ExchangeEnding::WRONG_PASSWORD, {BoxKind::ERROR, WRONG_PASSWORD_TEXT, ERROR_CAPTION}}},
    {.command = MeterCommand::WRITE,
     .operation = ExchangeOperation::WRITE,
     .progressStep = 3,
     .carries = Carried::BLOCK,
     .success = {BoxKind::PLAIN, WRITE_DONE_TEXT, "Ok"},  // Latin O and k
     // Nine misses at tariff 1 end the write as done, yet no tariff reached the meter: the
     // operator must not read that as a full success.
     .told = {ExchangeEnding::TARIFFS_NOT_TAKEN, {BoxKind::WARNING, TARIFFS_NOT_TAKEN_TEXT, "Внимание"}}},
    {.command = MeterCommand::DATE_TIME,
     .operation = ExchangeOperation::DATE_TIME,
     .progressStep = 20,
     .carries = Carried::CLOCK,
     .success = {BoxKind::PLAIN, CLOCK_SET_TEXT, DONE_CAPTION},
     // Said after every exchange that did not set the clock, a cancelled one too.
     .failure = {BoxKind::ERROR, CLOCK_NOT_SET_TEXT, "Ошибка!"}},
    {.command = MeterCommand::TAXIMETER_PASSWORD,
     .operation = ExchangeOperation::PASSWORD_TAXIMETER,
     .progressStep = 33,
     .carries = Carried::NEW_PASSWORD,
     .singleRequest = CommandCode::SET_TAXIMETER_PASSWORD,
     .requestName = "пароль такс.",
     .success = {BoxKind::PLAIN, "Пароль таксометра установлен", DONE_CAPTION}},
    {.command = MeterCommand::SHIFT_PASSWORD,
     .operation = ExchangeOperation::PASSWORD_SHIFT,
     .progressStep = 33,
     .carries = Carried::NEW_PASSWORD,
     .singleRequest = CommandCode::SET_SHIFT_PASSWORD,
     .requestName = "пароль СО",
     .success = {BoxKind::PLAIN, "Пароль сменного отчета установлен", DONE_CAPTION}},
    {.command = MeterCommand::ADMIN_PASSWORD,
     .operation = ExchangeOperation::PASSWORD_ADMIN,
     .progressStep = 33,
     .carries = Carried::NEW_PASSWORD,
     .singleRequest = CommandCode::SET_ADMIN_PASSWORD,
     .requestName = "пароль админ.",
     .success = {BoxKind::PLAIN, "Пароль администратора установлен", DONE_CAPTION}},
    {.command = MeterCommand::LINK_TEST},
};
// clang-format on
static_assert(oneRowForEachCommand(METER_COMMANDS), "METER_COMMANDS needs one row for each MeterCommand, in its order");

// The row of a command; every command has one.
constexpr const MeterCommandRow& meterCommand(MeterCommand command)
{
    return METER_COMMANDS[static_cast<std::size_t>(command)];
}

// The row of the command that runs operation; nullptr for NONE.
constexpr const MeterCommandRow* meterCommandOf(ExchangeOperation operation)
{
    if (operation == ExchangeOperation::NONE) return nullptr;
    for (const MeterCommandRow& row : METER_COMMANDS)
        if (row.operation == operation) return &row;
    return nullptr;
}

// The row of the single-request command that sends request; nullptr for any other request.
constexpr const MeterCommandRow* meterCommandSending(std::uint8_t request)
{
    for (const MeterCommandRow& row : METER_COMMANDS)
        if (row.singleRequest != 0 && row.singleRequest == request) return &row;
    return nullptr;
}

// The command whose answer has code; nullptr for every other code.
constexpr const MeterCommandRow* meterCommandAnswered(std::uint8_t code)
{
    for (const MeterCommandRow& row : METER_COMMANDS)
        if (row.answer.code != 0 && row.answer.code == code) return &row;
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
