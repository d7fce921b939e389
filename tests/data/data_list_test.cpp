/*
 * Checks the text that the data list shows for a device block, line by line, and the few rules for
 * starting and confirming an edit. The tests write values straight into the fixture's block and
 * read the resulting row through line(). Indexes count from 0 while the printed numbers count from
 * 1, so index 6 is the row "07." and holds tariffs[1].
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "data/data_list.h"
#include "data/device_data.h"

namespace taxi {
namespace {

class DataList : public ::testing::Test {
protected:
    std::string line(int index) const { return dataListLineText(deviceData, index).value_or("<none>"); }

    DeviceData deviceData{};
    DocumentState documentState;
    int selectedLine = 0;
};

// Pins the whole layout on a zeroed block: the column of each label, the zero amounts, and the
// legends that stand only after tariffs 1 and 3.
TEST_F(DataList, ResetBlockShowsEveryLineWithItsNumberColumnAndLegend)
{
    const std::string zeros = "    0р00к,    0р00к,    0р00к,    0р00к";
    const std::string expected[DATA_LINE_COUNT] = {
        "01.     Клише 1:",
        "02.     Клише 2:",
        "03.     Клише 3:",
        "04.     Клише 4:",
        "05.     Клише 5:",
        "06. Тариф 1:" + zeros + " Движ.(1км),стоянка(1час),посадка,заказ",
        "07. Тариф 2:" + zeros,
        "08. Тариф 3:" + zeros + " Специальные тарифы",
        "09. Тариф 4:" + zeros,
        "10. Тариф 5:" + zeros,
        "11. Тариф 6:" + zeros,
        "12. Тариф 7:" + zeros,
        "13. Тариф 8:" + zeros,
        "14. Тариф 9:" + zeros,
        "15.     Время тарифа 1:  0:00",
        "16.     Время тарифа 2:  0:00",
        "17.    Импульсов на км: 0",
    };
    for (int i = 0; i < DATA_LINE_COUNT; ++i) EXPECT_EQ(line(i), expected[i]) << "line " << i;
}

// 17 is the first index past the end, as lines run from 0 to 16. -1 matters because the list
// reports it when nothing is selected.
TEST_F(DataList, NoLineOutsideTheSeventeen)
{
    for (int index : {-1, 17, 18, 1000}) EXPECT_FALSE(dataListLineText(deviceData, index).has_value()) << index;
}

// Roubles are amount / 100 and kopecks amount % 100, both cut toward zero, so -105 gives -1 and
// -5. For -5 the roubles are 0 and the sign shows only in the kopecks. Roubles are padded to five
// places, but a longer number such as 100000 widens the row instead of being cut.
TEST_F(DataList, AmountsSplitIntoRoublesAndKopecksBySignedDivision)
{
    const struct {
        std::int32_t amount;
        std::string text;
    } cases[] = {
        {1050, "   10р50к"},      {7, "    0р07к"},           {-5, "    0р-5к"},           {-105, "   -1р-5к"},
        {9'999'999, "99999р99к"}, {10'000'000, "100000р00к"}, {INT_MIN, "-21474836р-48к"},  // a meter number of 2^31
                                                                                            // and above reads as
                                                                                            // negative
    };
    for (const auto& c : cases) {
        resetDeviceData(deviceData);
        // The other three amounts are fixed: 1 and 100 show that kopecks keep two digits, and 199
        // that the remainder stays out of the roubles.
        deviceData.tariffs[1] = {c.amount, 1, 100, 199};
        EXPECT_EQ(line(6), "07. Тариф 2:" + c.text + ",    0р01к,    1р00к,    1р99к") << c.amount;
    }
}

// A time is stored as hours * 100 + minutes, so 730 is 7:30. Values that are no time of day are
// shown by the same split, not refused: 12345 gives 123:45 and -5 gives 0:-5.
TEST_F(DataList, SwitchOnTimesShowHoursAndMinutes)
{
    const struct {
        std::int32_t value;
        std::string text;
    } cases[] = {
        {730, " 7:30"}, {2359, "23:59"}, {5, " 0:05"}, {-5, " 0:-5"}, {12345, "123:45"},
    };
    for (const auto& c : cases) {
        deviceData.switchOnTimes[1] = c.value;
        EXPECT_EQ(line(15), "16.     Время тарифа 2: " + c.text) << c.value;
    }
}

// -1 shows with its sign here, unlike in the editor's fields, which show numbers as unsigned.
TEST_F(DataList, PulsesShowAsSignedDecimal)
{
    for (std::int32_t value : {200, 65535, -1}) {
        deviceData.pulsesPerKm = value;
        EXPECT_EQ(line(16), "17.    Импульсов на км: " + std::to_string(value));
    }
}

TEST_F(DataList, HeaderLinesShowTheirCodePage866TextUpToTheFirstZero)
{
    const struct {
        std::string bytes;  // code page 866
        std::string shown;  // UTF-8
    } cases[] = {
        {"\x92\xa0\xaa\xe1\xa8" + std::string(19, ' '), "Такси" + std::string(19, ' ')},  // trailing spaces stay
        {std::string("AB\0CD", 5) + std::string(19, 'x'), "AB"},
        {"\xc9\xcd\xbb ABCDEFGHIJKLMNOPQRST", "╔═╗ ABCDEFGHIJKLMNOPQRST"},  // all 24, box drawing as itself
        {"\xf0\xf1\xfc" + std::string(21, '\0'), "Ёё№"},
        // Control bytes show as spaces, so a line break from the meter cannot break the row.
        {"A\nB\rC\x01\x1f\x7f\x80" + std::string(15, 'x'), "A B C  \x7f\u0410" + std::string(15, 'x')},
    };
    for (const auto& c : cases) {
        // Copies a full line whatever the case holds, so the bytes of a case must be exactly 24
        // long. A shorter string would be read past its end.
        std::memcpy(deviceData.headerLines[2], c.bytes.data(), HEADER_LINE_LENGTH);
        EXPECT_EQ(line(2), "03.     Клише 3:" + c.shown);
        EXPECT_EQ(std::memcmp(deviceData.headerLines[2], c.bytes.data(), HEADER_LINE_LENGTH), 0)
            << "the block keeps its bytes";
    }
}

TEST_F(DataList, EachLineHasItsEditor)
{
    const struct {
        int first, last;
        FieldKind editor;
    } ranges[] = {
        {0, 4, FieldKind::HEADER_LINE},
        {5, 13, FieldKind::TARIFF},
        {14, 15, FieldKind::SWITCH_ON_TIME},
        {16, 16, FieldKind::WHOLE_NUMBER},
    };
    for (const auto& r : ranges)
        for (int i = r.first; i <= r.last; ++i) EXPECT_EQ(editorForLine(i), r.editor) << "line " << i;
}

// beginLineEdit stores the selection even when it refuses to start, so the caller must go by the
// result and not by selectedLine. The modified flag is set by confirmLineEdit.
TEST_F(DataList, AnEditStartsOnlyWithASelectionAndOkMarksTheDocumentModified)
{
    EXPECT_FALSE(beginLineEdit(selectedLine, -1));
    EXPECT_EQ(selectedLine, -1);  // kept, as the list reported it
    EXPECT_FALSE(documentState.modified);

    EXPECT_TRUE(beginLineEdit(selectedLine, 8));
    EXPECT_EQ(selectedLine, 8);
    confirmLineEdit(documentState);
    EXPECT_TRUE(documentState.modified);
    EXPECT_EQ(selectedLine, 8);
}

}  // namespace
}  // namespace taxi
