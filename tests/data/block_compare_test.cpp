/*
 * Checks which list lines differingLines reports for two device blocks, and what texts and bytes
 * it gives with them. One test changes a copy of a filled block case by case and compares it with
 * the untouched one. The other builds two lines that print the same from different bytes. The
 * meter's block goes in first, so a difference's first side is the meter and its second side the
 * file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/block_compare.h"
#include "data/data_list.h"

namespace taxi {
namespace {

// Header lines hold a letter from 'A' on and then spaces, so cases that swap those spaces for zero
// bytes or line breaks alter bytes but not the kept text. Tariff 3 becomes {300, 600, 900, 1200},
// so setting its ABON to 1 is a real change.
DeviceData blockWithLines()
{
    DeviceData block{};
    for (int i = 0; i < HEADER_LINE_COUNT; ++i) {
        std::memset(block.headerLines[i], ' ', HEADER_LINE_LENGTH);
        block.headerLines[i][0] = static_cast<std::uint8_t>('A' + i);
    }
    for (int t = 0; t < TARIFF_COUNT; ++t) block.tariffs[t] = {100 * t, 200 * t, 300 * t, 400 * t};
    block.switchOnTimes[0] = 600;
    block.switchOnTimes[1] = 2200;
    block.pulsesPerKm = 1000;
    return block;
}

TEST(BlockCompare, NamesEachDifferingListLineWithBothTextsInListOrder)
{
    const DeviceData file = blockWithLines();
    struct Case {
        const char* name;
        void (*change)(DeviceData&);
        std::vector<int> lines;
    } cases[] = {
        {"the same block", [](DeviceData&) {}, {}},
        {"a kept tariff", [](DeviceData& b) { b.tariffs[3].ABON = 1; }, {8}},
        {"pulses cut to 16 bits", [](DeviceData& b) { b.pulsesPerKm = 70000 & 0xFFFF; }, {16}},
        {"several values",
         [](DeviceData& b) {
             // Changed from the last line to the first, while 0, 15, 16 is expected: the result
             // follows the list, not the order of the edits.
             b.pulsesPerKm = 0;
             b.switchOnTimes[1] = 2230;
             b.headerLines[0][0] = 'Z';
         },
         {0, 15, 16}},
        // A header line compares as a settings file keeps it, so a meter's line and the file read
        // from it are the same line.
        {"a header line ended by zero bytes, not spaces",
         [](DeviceData& b) { std::memset(b.headerLines[4] + 1, 0, HEADER_LINE_LENGTH - 1); },
         {}},
        {"line breaks at the end, which the file drops",
         [](DeviceData& b) {
             b.headerLines[1][1] = '\r';
             b.headerLines[1][2] = '\n';
         },
         {}},
        {"text after a zero byte", [](DeviceData& b) { std::memcpy(b.headerLines[2] + 1, "\0tail", 5); }, {}},
    };
    for (const Case& c : cases) {
        DeviceData meter = file;
        c.change(meter);
        const std::vector<LineDifference> found = differingLines(meter, file);
        std::vector<int> lines;
        for (const LineDifference& d : found) {
            lines.push_back(d.index);
            EXPECT_EQ(d.first, dataListLineText(meter, d.index)) << c.name;
            EXPECT_EQ(d.second, dataListLineText(file, d.index)) << c.name;
        }
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// Where the two sides print alike, the bytes tell them apart.
TEST(BlockCompare, LinesThatPrintAlikeCarryTheirBytes)
{
    DeviceData file{};
    DeviceData meter{};
    // The file's line is padded with spaces to its full length, yet the expected bytes stop at 42,
    // so the padding is not part of them.
    storeHeaderLine(file, 0, "A B", 3);
    storeHeaderLine(meter, 0, "A\tB", 3);
    meter.headerLines[1][0] = 'C';  // zero-padded, differs plainly from the file's empty line
    const std::vector<LineDifference> found = differingLines(meter, file);
    // Stops the test here if the count is wrong, since the checks below index both entries.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, found[0].second) << "a tab shows as a space";
    EXPECT_EQ(found[0].firstBytes, "41 09 42");
    EXPECT_EQ(found[0].secondBytes, "41 20 42");
    EXPECT_EQ(found[1].index, 1);
    EXPECT_EQ(found[1].firstBytes, "") << "lines that print differently need no bytes";
}

}  // namespace
}  // namespace taxi
