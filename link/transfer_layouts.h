// How the settings block and the operator's other inputs travel in frames:
// the read-reply layout and the payloads of the write, password, date and time requests.
#pragma once

#include <array>
#include <cstdint>

namespace taxi {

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

extern ClockSetting clockSetting;

inline constexpr const char* READ_FROM_METER_NAME = "Считано_из_таксометра";

// Replaces deviceData from reply (tariffs 4..9 only when count > 202) and sets
// fileName to "Считано_из_таксометра", modified = 0.
void decodeReadReply();

std::uint8_t headerLineCommand(int i);  // 0x62 + i
std::uint8_t tariffCommand(int i);      // 0x67 + i for i < 3, else 0x1D + i
std::array<std::uint8_t, 20> tariffPayload(int i);
std::array<std::uint8_t, 5> newPasswordPayload();

void sendHeaderLine(int i);  // i = 0..4
void sendTariff(int i);      // i = 0..8
void sendNewPassword(std::uint8_t command);
void sendDate();
void sendTime();

}  // namespace taxi
