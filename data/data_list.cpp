#include "data/data_list.h"

#include <cstdio>

#include "data/code_pages.h"
#include "data/device_data.h"

namespace taxi {

namespace {

constexpr const char* FIRST_TARIFF_LEGEND = " Движ.(1км),стоянка(1час),посадка,заказ";
constexpr const char* SPECIAL_TARIFFS_LEGEND = " Специальные тарифы";

// Roubles and kopecks by the signed division that truncates toward zero: the remainder
// takes the amount's sign, so an amount of -5 shows 0 roubles and -5 kopecks.
std::string amountText(std::int32_t kopecks)
{
    char text[32];
    std::snprintf(text, sizeof text, "%5dр%02dк", kopecks / 100, kopecks % 100);
    return text;
}

// A line of the list is one line of text, but a header line read from the meter may hold any
// byte: a line break inside it would break the row. So each control byte below 0x20 shows as a
// space. Only what the list shows changes; the block, the files and the editor keep the bytes.
std::string controlBytesAsSpaces(std::string bytes)
{
    for (char& byte : bytes)
        if (static_cast<unsigned char>(byte) < 0x20) byte = ' ';
    return bytes;
}

std::string tariffAmountsText(const DeviceData& block, int tariff)
{
    const TariffRecord& record = block.tariffs[tariff];
    std::string text;
    for (const TariffAmount& amount : TARIFF_AMOUNTS) {
        if (&amount != &TARIFF_AMOUNTS.front()) text += ",";
        text += amountText(record.*amount.field);
    }
    if (tariff == 0) text += FIRST_TARIFF_LEGEND;
    if (tariff == 2) text += SPECIAL_TARIFFS_LEGEND;
    return text;
}

std::string clockText(std::int32_t time)
{
    char text[64];
    std::snprintf(text, sizeof text, " %2d:%02d", time / 100, time % 100);
    return text;
}

// What follows the colon after the row's name.
std::string entryValueText(const DeviceData& block, const BlockField& field, int entry)
{
    switch (field.kind) {
    case FieldKind::HEADER_LINE: return oemToUtf8(controlBytesAsSpaces(headerLineText(block, entry)));
    case FieldKind::TARIFF: return tariffAmountsText(block, entry);
    case FieldKind::SWITCH_ON_TIME: return clockText(field.numbers.read(block, entry));
    case FieldKind::WHOLE_NUMBER: return " " + std::to_string(field.numbers.read(block, entry));
    }
    return {};
}

// The value text and the column it starts at; the columns keep the texts of one row aligned.
struct LineValue {
    int column;
    std::string text;
};

LineValue lineValue(const DeviceData& block, int index)
{
    const FieldLine at = *fieldOfLine(index);
    const BlockField& field = *at.field;
    return {field.list.column,
            entryName(field.list.name, field, at.entry) + ":" + entryValueText(block, field, at.entry)};
}

}  // namespace

std::optional<std::string> dataListLineText(const DeviceData& block, int index)
{
    if (index < 0 || index >= DATA_LINE_COUNT) return std::nullopt;
    // Every line starts with its two-digit number, so a list sorted by text keeps line i at position i.
    char number[16];
    std::snprintf(number, sizeof number, "%02d.", index + 1);
    const LineValue value = lineValue(block, index);
    std::string line = number;
    line.append(static_cast<std::size_t>(value.column) - line.size(), ' ');
    return line + value.text;
}

std::string dataListValueText(const DeviceData& block, int index) { return lineValue(block, index).text; }

FieldKind editorForLine(int index) { return fieldOfLine(index)->field->kind; }

bool beginLineEdit(int& selectedLine, int selectedPosition)
{
    selectedLine = selectedPosition;
    return selectedPosition >= 0 && selectedPosition < DATA_LINE_COUNT;
}

void confirmLineEdit(DocumentState& document) { document.modified = true; }

}  // namespace taxi
