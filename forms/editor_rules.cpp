/*
 * Carries values between a block and the texts of the editors' fields. Numbers go out as unsigned
 * decimals and come back through readUnsignedField as the same 32 bits, so a negative value
 * survives an editor that changes nothing. The stores that can refuse make their checks before
 * they touch the block.
 */
#include "forms/editor_rules.h"

#include <algorithm>

#include "data/code_pages.h"
#include "data/device_data.h"
#include "forms/prompt_rules.h"

namespace taxi {

namespace {

// The inverse of unsignedFieldText: "4294967295" becomes -1. Text that readUnsignedField cannot
// read becomes 0.
std::int32_t fieldAsSigned(std::string_view field) { return static_cast<std::int32_t>(readUnsignedField(field)); }

}  // namespace

std::string unsignedFieldText(std::int32_t value) { return std::to_string(static_cast<std::uint32_t>(value)); }

std::string editorCaption(const BlockField& field, int entry)
{
    // Entries count from 0, so entry 2, the third tariff, is the first special one.
    const bool special = field.kind == FieldKind::TARIFF && entry > 1;
    return entryName(field.editor.caption, field, entry) + (special ? " (специальный)" : "");
}

std::string headerLineFieldText(const DeviceData& block, int line)
{
    return oemToUtf8(trimTrailingBlanks(headerLineText(block, line)));
}

std::optional<HeaderLineRefusal> storeHeaderLineField(DeviceData& block, int line, std::string_view utf8)
{
    // Checked before the conversion, so a refusal leaves the block as it was.
    if (const std::optional<std::string> character = firstCharacterNotInCp866(utf8))
        return HeaderLineRefusal{std::string(BAD_VALUE_TEXT) + "\nсимвола «" + *character +
                                     "» нет в кодовой странице 866, таксометр его не напечатает",
                                 *character};
    const std::string oem = utf8ToOem(utf8);
    // The limit applies after the conversion, in code page bytes: 24 Cyrillic letters take 48
    // bytes in UTF-8 but fit here. Anything past the limit is dropped without a message.
    storeHeaderLine(block, line, oem.data(), std::min<std::size_t>(oem.size(), HEADER_LINE_LENGTH));
    return std::nullopt;
}

std::string headerLinePasteCutText(int cut)
{
    return "Строка клише — не длиннее " + std::to_string(HEADER_LINE_LENGTH) +
           " символов\nконец вставленного текста не вошел, символов: " + std::to_string(cut);
}

TariffFieldTexts tariffFieldTexts(const DeviceData& block, int tariff)
{
    TariffFieldTexts texts;
    // The texts and TARIFF_AMOUNTS share one index, here and in storeTariffFields, so both follow
    // the order of that table.
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = unsignedFieldText(block.tariffs[tariff].*TARIFF_AMOUNTS[i].field);
    return texts;
}

// An empty or unreadable field stores 0 for its amount.
void storeTariffFields(DeviceData& block, int tariff, const TariffFieldTexts& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        block.tariffs[tariff].*TARIFF_AMOUNTS[i].field = fieldAsSigned(fields[i]);
}

std::array<std::string, 2> switchOnTimeFieldTexts(const DeviceData& block, const BlockField& field, int entry)
{
    const std::int32_t value = field.numbers.read(block, entry);
    // 1305 opens as "13" and "5", with no leading zero. Division truncates toward zero, so -250
    // splits into -2 and -50, each shown as its unsigned counterpart.
    return {unsignedFieldText(value / 100), unsignedFieldText(value % 100)};
}

SwitchOnTimeCheck storeSwitchOnTimeFields(DeviceData& block, const BlockField& field, int entry, std::string_view hours,
                                          std::string_view minutes)
{
    const std::int32_t h = fieldAsSigned(hours);
    const std::int32_t m = fieldAsSigned(minutes);
    // The comparisons are signed and test only the upper limit, which lets the negative halves of
    // a negative time pass: -2 and -50 join again as -250.
    if (h > 23) return SwitchOnTimeCheck::BAD_HOURS;
    if (m > 59) return SwitchOnTimeCheck::BAD_MINUTES;
    // In 32-bit unsigned arithmetic, so a negative time the editor opened with (split into a
    // negative hour and minute) goes back as the same bits.
    const std::uint32_t bits = static_cast<std::uint32_t>(h) * 100u + static_cast<std::uint32_t>(m);
    field.numbers.store(block, entry, static_cast<std::int32_t>(bits));
    return SwitchOnTimeCheck::STORED;
}

std::string numberFieldText(const DeviceData& block, const BlockField& field, int entry)
{
    return unsignedFieldText(field.numbers.read(block, entry));
}

std::optional<std::string> storeNumberField(DeviceData& block, const BlockField& field, int entry,
                                            std::string_view text)
{
    const std::int32_t v = fieldAsSigned(text);
    // Empty or unreadable text arrives as 0 and is judged like a typed 0: with a least of 200 it
    // gives the tooLow message.
    if (v < field.editor.least) return std::string(field.editor.tooLow);
    if (v > field.editor.most) return std::string(field.editor.tooHigh);
    field.numbers.store(block, entry, v);
    return std::nullopt;
}

}  // namespace taxi
