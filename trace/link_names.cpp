#include "trace/link_names.h"

#include <cstdio>

#include "link/meter_command_table.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi {

namespace {

struct CodeName {
    std::uint8_t code;
    const char* name;
};

// The requests named by their code alone; the header lines and tariffs are named from the
// tables that number them, the single requests of the meter commands from their rows.
constexpr CodeName REQUEST_NAMES[] = {
    {CommandCode::READ_SETTINGS, "чтение настроек"},
    {CommandCode::SET_DATE, "дата"},
    {CommandCode::SET_TIME, "время"},
};

// The codes named by their code alone; the answers the meter commands wait for, from their rows.
constexpr CodeName REPLY_CODE_NAMES[] = {
    {ReplyCode::SHIFT_OPEN, "смена не закрыта"}, {ReplyCode::TIME_ACCEPTED, "время принято"},
    {ReplyCode::DATE_ACCEPTED, "дата принята"},  {ReplyCode::INVALID_DATA, "неверные данные"},
    {ReplyCode::NOT_A_REPLY, "не ответ (T)"},
};

}  // namespace

std::string requestName(std::uint8_t command)
{
    for (const CodeName& request : REQUEST_NAMES)
        if (request.code == command) return request.name;
    if (const std::optional<int> line = headerLineOfCommand(command)) return "клише " + std::to_string(*line + 1);
    if (const std::optional<int> tariff = tariffOfCommand(command)) return "тариф " + std::to_string(*tariff + 1);
    if (const MeterCommandRow* single = meterCommandSending(command)) return single->requestName;
    return "команда " + codeText(command);
}

std::optional<std::string> replyCodeName(std::uint8_t code)
{
    for (const CodeName& reply : REPLY_CODE_NAMES)
        if (reply.code == code) return reply.name;
    if (const MeterCommandRow* row = meterCommandAnswered(code)) return row->answer.name;
    return std::nullopt;
}

std::string codeText(std::uint8_t code)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

}  // namespace taxi
