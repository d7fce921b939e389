// Why a port did not open, in the operator's words: the causes every system has, worded once, so
// the port dialog and taxiprog-cli say the same thing for the same cause on every system. Each
// backend words what only its system has itself, with the system's own text beside it where it
// has one.
#pragma once

namespace taxi {

inline constexpr const char* NO_DEVICE_FOR_PORT = "за этим номером нет устройства";
inline constexpr const char* NO_SUCH_DEVICE = "нет такого устройства";
inline constexpr const char* DEVICE_IN_USE = "занят другой программой";
// A read or a write with no port open.
inline constexpr const char* NO_PORT_OPEN = "порт не открыт";
// A port that did not open and gave no reason.
inline constexpr const char* UNKNOWN_REASON = "причина неизвестна";

}  // namespace taxi
