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

std::string headerLineValue(const DeviceData& block, int line)
{
    return "Клише " + std::to_string(line + 1) + ":" + oemToUtf8(controlBytesAsSpaces(headerLineText(block, line)));
}

std::string tariffValue(const DeviceData& block, int tariff)
{
    const TariffRecord& record = block.tariffs[tariff];
    std::string text = "Тариф " + std::to_string(tariff + 1) + ":";
    for (const TariffAmount& amount : TARIFF_AMOUNTS) {
        if (&amount != &TARIFF_AMOUNTS.front()) text += ",";
        text += amountText(record.*amount.field);
    }
    if (tariff == 0) text += FIRST_TARIFF_LEGEND;
    if (tariff == 2) text += SPECIAL_TARIFFS_LEGEND;
    return text;
}

std::string switchOnTimeValue(const DeviceData& block, int entry)
{
    const std::int32_t value = block.switchOnTimes[entry];
    char text[96];
    std::snprintf(text, sizeof text, "Время тарифа %d: %2d:%02d", entry + 1, value / 100, value % 100);
    return text;
}

std::string pulsesValue(const DeviceData& block) { return "Импульсов на км: " + std::to_string(block.pulsesPerKm); }

// The value text and the column it starts at; the columns keep the texts of one kind aligned.
struct LineValue {
    int column;
    std::string text;
};

LineValue lineValue(const DeviceData& block, int index)
{
    if (index < FIRST_TARIFF_LINE) return {8, headerLineValue(block, index)};
    if (index < FIRST_TIME_LINE) return {4, tariffValue(block, index - FIRST_TARIFF_LINE)};
    if (index < PULSES_LINE) return {8, switchOnTimeValue(block, index - FIRST_TIME_LINE)};
    return {7, pulsesValue(block)};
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

LineEditor editorForLine(int index)
{
    if (index < FIRST_TARIFF_LINE) return LineEditor::HEADER_LINE;
    if (index < FIRST_TIME_LINE) return LineEditor::TARIFF;
    if (index < PULSES_LINE) return LineEditor::SWITCH_ON_TIME;
    return LineEditor::PULSES;
}

bool beginLineEdit(int& selectedLine, int selectedPosition)
{
    selectedLine = selectedPosition;
    return selectedPosition >= 0 && selectedPosition < DATA_LINE_COUNT;
}

void confirmLineEdit(DocumentState& document) { document.modified = true; }

}  // namespace taxi
