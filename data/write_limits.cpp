#include "data/write_limits.h"

#include "data/data_list.h"

namespace taxi {

namespace {

constexpr int LAST_HOUR = 23;
constexpr int LAST_MINUTE = 59;

bool isClockTime(std::int32_t time) { return time >= 0 && time / 100 <= LAST_HOUR && time % 100 <= LAST_MINUTE; }

// Whether a write carries the value as the list shows it; called only for a row with a limit.
bool travels(const BlockField& field, std::int32_t value)
{
    if (field.kind == FieldKind::SWITCH_ON_TIME) return isClockTime(value);
    return value >= field.write.least && value <= field.write.most;
}

// What the value of a refused line must be instead.
const char* limitText(int index) { return fieldOfLine(index)->field->write.text; }

}  // namespace

std::vector<int> linesTheLineCannotCarry(const DeviceData& block)
{
    std::vector<int> lines;
    for (const BlockField* field : BLOCK_FIELDS) {
        if (!field->write.text) continue;
        for (int entry = 0; entry < field->count; ++entry)
            if (!travels(*field, field->numbers.read(block, entry))) lines.push_back(firstLineOf(*field) + entry);
    }
    return lines;
}

std::optional<std::string> writeRefusalText(const DeviceData& block)
{
    const std::vector<int> lines = linesTheLineCannotCarry(block);
    if (lines.empty()) return std::nullopt;
    std::string text = "Запись в таксометр не произведена";
    for (const int index : lines)
        text += "\nСтрока " + std::to_string(index + 1) + ", «" + dataListValueText(block, index) +
                "»: " + limitText(index);
    return text;
}

}  // namespace taxi
