#include "data/write_limits.h"

#include "data/data_list.h"

namespace taxi {

namespace {

constexpr int LAST_HOUR = 23;
constexpr int LAST_MINUTE = 59;

bool isClockTime(std::int32_t time) { return time >= 0 && time / 100 <= LAST_HOUR && time % 100 <= LAST_MINUTE; }

bool pulsesTravel(std::int32_t pulses) { return pulses >= 0 && pulses <= PULSES_MAXIMUM; }

// What the value of a refused line must be instead.
const char* limitText(int index)
{
    return index == PULSES_LINE ? "число импульсов — от 0 до 65535" : "часы — от 0 до 23, минуты — от 0 до 59";
}

}  // namespace

std::vector<int> linesTheLineCannotCarry(const DeviceData& block)
{
    std::vector<int> lines;
    for (int entry = 0; entry < SWITCH_ON_TIME_COUNT; ++entry)
        if (!isClockTime(block.switchOnTimes[entry])) lines.push_back(FIRST_TIME_LINE + entry);
    if (!pulsesTravel(block.pulsesPerKm)) lines.push_back(PULSES_LINE);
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
