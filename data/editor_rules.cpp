#include "data/editor_rules.h"

#include <algorithm>

#include "data/code_pages.h"
#include "data/device_data.h"
#include "data/prompt_rules.h"

namespace taxi {

namespace {

// The cast keeps the bits: "4294967295" gives -1. Empty text, a non-digit or a value past 32 bits
// arrives as 0.
std::int32_t fieldAsSigned(std::string_view field) { return static_cast<std::int32_t>(readUnsignedField(field)); }

}  // namespace

std::string unsignedFieldText(std::int32_t value) { return std::to_string(static_cast<std::uint32_t>(value)); }

std::string headerLineEditorCaption(int line) { return "Клише: строка " + std::to_string(line + 1); }

std::string headerLineFieldText(const DeviceData& block, int line)
{
    return oemToUtf8(trimTrailingBlanks(headerLineText(block, line)));
}

void storeHeaderLineField(DeviceData& block, int line, std::string_view utf8)
{
    const std::string oem = utf8ToOem(utf8);
    // The limit counts bytes of the converted text; cutting the UTF-8 instead could split a
    // two-byte Cyrillic letter.
    storeHeaderLine(block, line, oem.data(), std::min<std::size_t>(oem.size(), HEADER_LINE_LENGTH));
}

std::string tariffEditorCaption(int tariff)
{
    return "Тариф " + std::to_string(tariff + 1) + (tariff > 1 ? " (специальный)" : "");
}

TariffFieldTexts tariffFieldTexts(const DeviceData& block, int tariff)
{
    TariffFieldTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = unsignedFieldText(block.tariffs[tariff].*TARIFF_AMOUNTS[i].field);
    return texts;
}

void storeTariffFields(DeviceData& block, int tariff, const TariffFieldTexts& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        block.tariffs[tariff].*TARIFF_AMOUNTS[i].field = fieldAsSigned(fields[i]);
}

std::string switchOnTimeEditorCaption(int entry) { return "Время включения тарифа " + std::to_string(entry + 1); }

std::array<std::string, 2> switchOnTimeFieldTexts(const DeviceData& block, int entry)
{
    const std::int32_t value = block.switchOnTimes[entry];
    return {unsignedFieldText(value / 100), unsignedFieldText(value % 100)};
}

SwitchOnTimeCheck storeSwitchOnTimeFields(DeviceData& block, int entry, std::string_view hours,
                                          std::string_view minutes)
{
    const std::int32_t h = fieldAsSigned(hours);
    const std::int32_t m = fieldAsSigned(minutes);
    if (h > 23) return SwitchOnTimeCheck::BAD_HOURS;
    if (m > 59) return SwitchOnTimeCheck::BAD_MINUTES;
    // In 32-bit unsigned arithmetic, so a negative time the editor opened with (split into a
    // negative hour and minute) goes back as the same bits.
    const std::uint32_t bits = static_cast<std::uint32_t>(h) * 100u + static_cast<std::uint32_t>(m);
    block.switchOnTimes[entry] = static_cast<std::int32_t>(bits);
    return SwitchOnTimeCheck::STORED;
}

std::string pulsesFieldText(const DeviceData& block) { return unsignedFieldText(block.pulsesPerKm); }

std::optional<std::string> storePulsesField(DeviceData& block, std::string_view field)
{
    const std::int32_t v = fieldAsSigned(field);
    if (v < PULSES_MINIMUM) return std::string(PULSES_TOO_LOW_TEXT);
    if (v > PULSES_MAXIMUM) return std::string(PULSES_TOO_HIGH_TEXT);
    block.pulsesPerKm = v;
    return std::nullopt;
}

}  // namespace taxi
