// How the settings block and the operator's other inputs travel in frames:
// the read-reply layout and the payloads of the write, password, date and time requests.
// Both directions are here, so the program and the simulated meter share one layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/request_frame.h"

namespace taxi {

struct DeviceData;
struct DocumentState;

// A date and time record with the fields of the platform's date/time record.
struct ClockSetting {
    std::uint16_t wYear = 0;  // two-digit year after the date/time dialog
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

inline constexpr const char* READ_FROM_METER_NAME = "Считано_из_таксометра";

// Positions 0..277 of a read reply hold the block; a full reply adds its checksum.
inline constexpr std::size_t READ_REPLY_LAYOUT_LENGTH = 278;

// Whether a read reply of count bytes, its checksum the last of them, holds every field the
// layout reads before that checksum: the header lines, tariffs 1..3, the switch-on times and the
// pulse count (183 bytes or more), and tariffs 4..9 either all (279 or more) or none (202 or
// fewer, when they read 0). Any other reply was cut on its way and counts as missed.
bool readReplyHoldsItsFields(std::int32_t count);

// Replaces block from reply (tariffs 4..9 only when count > 202). No field is taken from the
// reply's checksum byte or past it: what a cut reply does not hold stays 0.
void decodeReadReplyBlock(const Reply& reply, DeviceData& block);
// The read command's decode: the block, then fileName "Считано_из_таксометра", modified = 0.
void decodeReadReply(const Reply& reply, DeviceData& block, DocumentState& document);
// Lays block out at its positions of a read reply of READ_REPLY_LAYOUT_LENGTH bytes or more;
// the other positions are left as they are.
void encodeReadReply(const DeviceData& block, std::uint8_t* replyBytes);

// An answer that holds one number: its length byte, its code, the number's four bytes, its checksum.
inline constexpr std::int32_t NUMBER_ANSWER_LENGTH = 7;
// Whether an answer of count bytes, its checksum the last of them, holds what its form says it
// holds; any other was cut on its way and counts as missed.
bool answerHoldsItsFields(AnswerHolds holds, std::int32_t count);
// The number such an answer holds, and the meter's side: the answer with code that holds number.
std::uint32_t answerNumber(const Reply& reply);
std::array<std::uint8_t, NUMBER_ANSWER_LENGTH> numberAnswer(std::uint8_t code, std::uint32_t number);

std::uint8_t headerLineCommand(int i);  // 0x62 + i
std::uint8_t tariffCommand(int i);      // 0x67 + i for i < 3, else 0x1D + i
// The header line (0..4) or the tariff (0..8) a write command carries, or nothing.
std::optional<int> headerLineOfCommand(std::uint8_t command);
std::optional<int> tariffOfCommand(std::uint8_t command);
// The length of the frame each request comes in, or nothing for a command the meter does not know.
std::optional<std::uint8_t> requestFrameLength(std::uint8_t command);

std::array<std::uint8_t, 20> tariffPayload(const DeviceData& block, int i);
// The list lines whose values tariff i's payload carries, in list order: the tariff's own, for
// tariffs 1 and 2 their switch-on time, and the pulse count.
std::vector<int> linesOfTariffPayload(int i);
// The meter's side of tariffPayload: the amounts, and the pulse count with, for tariffs 1
// and 2, their switch-on time from the pulse field's two high bytes.
void storeTariffPayload(DeviceData& block, int i, const std::uint8_t* payload);
// The requests that carry a new password as their payload, its value first: the single requests
// of the commands whose exchange carries one.
bool isPasswordCommand(std::uint8_t command);
inline constexpr std::size_t NEW_PASSWORD_AT = FRAME_PAYLOAD_AT;
// The meter's side of the password, date and time payloads.
AccessPassword newPasswordFromPayload(const std::uint8_t* payload);  // value big-endian, then its digit count
ClockSetting clockFromDatePayload(const std::uint8_t* payload);      // day, month, two-digit year
ClockSetting clockFromTimePayload(const std::uint8_t* payload);      // hour, minute

// Each request carries the access password; each returns its write's result.
LineResult sendHeaderLine(SerialLine& line, const DeviceData& block, int i, const AccessPassword& access);  // i = 0..4
LineResult sendTariff(SerialLine& line, const DeviceData& block, int i, const AccessPassword& access);      // i = 0..8
LineResult sendNewPassword(SerialLine& line, std::uint8_t command, const AccessPassword& newPassword,
                           const AccessPassword& access);
LineResult sendDate(SerialLine& line, const ClockSetting& clock, const AccessPassword& access);
LineResult sendTime(SerialLine& line, const ClockSetting& clock, const AccessPassword& access);

}  // namespace taxi
