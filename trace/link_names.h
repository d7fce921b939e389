// The names of the link's requests and of the meter's reply codes, as a support engineer reads
// them in a line trace: one table, shared by taxiprog-cli's timeline and the simulator's replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace taxi {

// "чтение настроек", "клише 3", "тариф 5", "дата", "время", "пароль СО", ...; for a code the
// program never sends, "команда 0x41".
std::string requestName(std::uint8_t command);

// The name of a code the link's table holds ("блок настроек", "смена не закрыта", ...); nothing
// for a code whose meaning the meter keeps to itself, such as its acknowledgement of a write.
std::optional<std::string> replyCodeName(std::uint8_t code);

// "0x71".
std::string codeText(std::uint8_t code);

}  // namespace taxi
