// What the value editors show, check and store, apart from any window: captions, the texts
// their fields open with, the checks and their messages, and the stores into a block. The
// editor windows only move texts between these and their fields; each field's limits and a
// whole number's bounds are its row's in BLOCK_FIELDS.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/block_fields.h"
#include "data/device_data.h"

namespace taxi {

inline constexpr const char* INPUT_ERROR_CAPTION = "Ошибка ввода";
inline constexpr const char* BAD_VALUE_TEXT = "Неверное значение";

// A number as the editors show it: the 32 bits as an unsigned decimal, no leading zeros,
// so a negative value shows as its large unsigned counterpart.
std::string unsignedFieldText(std::int32_t value);

// The caption of the editor of entry `entry` of field: its row's caption, numbered as the list
// numbers it ("Клише: строка 2", "Время включения тарифа 1"); a tariff after the second is
// " (специальный)" besides.
std::string editorCaption(const BlockField& field, int entry);

// Header-line editor, line 0..4.
std::string headerLineFieldText(const DeviceData& block,
                                int line);  // the line's text, trailing blanks trimmed, as UTF-8
// Stores the field in code page 866, at most 24 bytes, space padded. A character that code page
// cannot hold is refused, never stored as "?": nothing is stored, and the refusal names it.
struct HeaderLineRefusal {
    std::string text;       // the message to show
    std::string character;  // the character refused, as UTF-8
};
std::optional<HeaderLineRefusal> storeHeaderLineField(DeviceData& block, int line, std::string_view utf8);

// The message of a paste that did not fit the header line's field, cut to fit: how much was cut.
std::string headerLinePasteCutText(int cut);

// Tariff editor, tariff index 0..8 (tariff index + 1). One field for each amount, in the order
// of TARIFF_AMOUNTS.
using TariffFieldTexts = std::array<std::string, TARIFF_AMOUNTS.size()>;
TariffFieldTexts tariffFieldTexts(const DeviceData& block, int tariff);
void storeTariffFields(DeviceData& block, int tariff, const TariffFieldTexts& fields);  // bit for bit, no check

// Switch-on time editor, entry `entry` of a switch-on time's field. Fields: hours, minutes.
std::array<std::string, 2> switchOnTimeFieldTexts(const DeviceData& block, const BlockField& field, int entry);
enum class SwitchOnTimeCheck { STORED, BAD_HOURS, BAD_MINUTES };  // a bad hour wins when both are bad
SwitchOnTimeCheck storeSwitchOnTimeFields(DeviceData& block, const BlockField& field, int entry, std::string_view hours,
                                          std::string_view minutes);

// Whole-number editor, entry `entry` of a whole number's field.
std::string numberFieldText(const DeviceData& block, const BlockField& field, int entry);
// Stores the field when it lies within the row's editor bounds (compared as signed 32-bit) and
// gives nothing; otherwise stores nothing and gives the message to show.
std::optional<std::string> storeNumberField(DeviceData& block, const BlockField& field, int entry,
                                            std::string_view text);

}  // namespace taxi
