#include "data/block_compare.h"

#include "data/data_list.h"

namespace taxi {

std::vector<LineDifference> differingLines(const DeviceData& first, const DeviceData& second)
{
    std::vector<LineDifference> differences;
    for (int index = 0; index < DATA_LINE_COUNT; ++index) {
        std::string firstText = dataListLineText(first, index).value_or("");
        std::string secondText = dataListLineText(second, index).value_or("");
        if (firstText != secondText) differences.push_back({index, std::move(firstText), std::move(secondText)});
    }
    return differences;
}

}  // namespace taxi
