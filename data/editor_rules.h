// What the value editors show, check and store, apart from any window: captions, field
// limits and sizes, the texts their fields open with, the checks and their messages, and the
// stores into a block. The editor windows only move texts between these and their fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/device_data.h"

namespace taxi {

inline constexpr const char* INPUT_ERROR_CAPTION = "Ошибка ввода";
inline constexpr const char* BAD_VALUE_TEXT = "Неверное значение";
inline constexpr const char* PULSES_TOO_LOW_TEXT = "Неверное значение\nдолжно быть больше 200";
// The meter holds the pulse count in 16 bits; a larger count is refused rather than cut.
inline constexpr const char* PULSES_TOO_HIGH_TEXT = "Неверное значение\nдолжно быть не больше 65535";
inline constexpr const char* PULSES_EDITOR_CAPTION = "Количество импульсов на 1 км";

inline constexpr int HEADER_LINE_FIELD_LIMIT = 24;
inline constexpr int HEADER_LINE_FIELD_CELLS = 25;  // k of the field sized from the character cell
inline constexpr int TARIFF_FIELD_LIMIT = 7;
inline constexpr int SWITCH_ON_TIME_FIELD_LIMIT = 2;
inline constexpr int PULSES_FIELD_LIMIT = 7;
inline constexpr int PULSES_FIELD_CELLS = 10;

// A number as the editors show it: the 32 bits as an unsigned decimal, no leading zeros,
// so a negative value shows as its large unsigned counterpart.
std::string unsignedFieldText(std::int32_t value);

// Header-line editor, line 0..4.
std::string headerLineEditorCaption(int line);  // "Клише: строка N"
std::string headerLineFieldText(const DeviceData& block,
                                int line);  // the line's text, trailing blanks trimmed, as UTF-8
void storeHeaderLineField(DeviceData& block, int line,
                          std::string_view utf8);  // code page 866, at most 24 bytes, space padded

// Tariff editor, tariff index 0..8 (tariff index + 1). One field for each amount, in the order
// of TARIFF_AMOUNTS.
using TariffFieldTexts = std::array<std::string, TARIFF_AMOUNTS.size()>;
std::string tariffEditorCaption(int tariff);  // "Тариф N", " (специальный)" behind tariffs 3 to 9
TariffFieldTexts tariffFieldTexts(const DeviceData& block, int tariff);
void storeTariffFields(DeviceData& block, int tariff, const TariffFieldTexts& fields);  // bit for bit, no check

// Switch-on time editor, entry 0 or 1 (tariff entry + 1). Fields: hours, minutes.
std::string switchOnTimeEditorCaption(int entry);  // "Время включения тарифа N"
std::array<std::string, 2> switchOnTimeFieldTexts(const DeviceData& block, int entry);
enum class SwitchOnTimeCheck { STORED, BAD_HOURS, BAD_MINUTES };  // a bad hour wins when both are bad
SwitchOnTimeCheck storeSwitchOnTimeFields(DeviceData& block, int entry, std::string_view hours,
                                          std::string_view minutes);

// Pulses editor.
std::string pulsesFieldText(const DeviceData& block);
// Stores the field when 200 <= v <= 65535 (compared as signed 32-bit) and gives nothing;
// otherwise stores nothing and gives the message to show.
std::optional<std::string> storePulsesField(DeviceData& block, std::string_view field);

}  // namespace taxi
