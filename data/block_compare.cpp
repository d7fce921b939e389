/*
 * Walks the data list once and collects the lines on which two blocks differ, in list order. Each
 * line's list text is made for both blocks, sameValue decides whether they count as equal, and a
 * differing header line whose two texts look alike also gets its bytes in hex.
 */
#include "data/block_compare.h"

#include <cstdio>

#include "data/data_list.h"

namespace taxi {

namespace {

// The cast keeps a byte from 0x80 up from being sign-extended where char is signed: 0xE0 prints as
// "E0", not "FFFFFFE0". An empty text gives an empty string.
std::string hexBytes(const std::string& bytes)
{
    std::string hex;
    for (const char byte : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(byte));
        hex += (hex.empty() ? "" : " ") + std::string(two);
    }
    return hex;
}

// Whether the two blocks hold the same value on line index.
bool sameValue(const DeviceData& first, const DeviceData& second, int index, const std::string& firstText,
               const std::string& secondText)
{
    if (index < FIRST_TARIFF_LINE) return storedHeaderLineText(first, index) == storedHeaderLineText(second, index);
    return firstText == secondText;
}

}  // namespace

std::vector<LineDifference> differingLines(const DeviceData& first, const DeviceData& second)
{
    std::vector<LineDifference> differences;
    for (int index = 0; index < DATA_LINE_COUNT; ++index) {
        std::string firstText = dataListLineText(first, index).value_or("");
        std::string secondText = dataListLineText(second, index).value_or("");
        if (sameValue(first, second, index, firstText, secondText)) continue;
        // The moves leave firstText and secondText unspecified, so the code below reads
        // difference.first and difference.second.
        LineDifference difference{index, std::move(firstText), std::move(secondText)};
        // Control bytes show as spaces and trailing blanks do not show: the bytes tell them apart.
        const bool headerLine = index < FIRST_TARIFF_LINE;
        if (headerLine && trimTrailingBlanks(difference.first) == trimTrailingBlanks(difference.second)) {
            difference.firstBytes = hexBytes(storedHeaderLineText(first, index));
            difference.secondBytes = hexBytes(storedHeaderLineText(second, index));
        }
        differences.push_back(std::move(difference));
    }
    return differences;
}

}  // namespace taxi
