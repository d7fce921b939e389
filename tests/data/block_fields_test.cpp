#include "data/block_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "data/block_compare.h"

namespace taxi {
namespace {

// The line numbers follow from the rows: each row's entries are lines one after another, the
// rows in their order, and no line lies outside them.
TEST(BlockFields, EachLineIsOneEntryOfOneRowInTheRowsOrder)
{
    int line = 0;
    for (const BlockField* field : BLOCK_FIELDS) {
        EXPECT_EQ(firstLineOf(*field), line) << field->jsonMember;
        for (int entry = 0; entry < field->count; ++entry, ++line) {
            const std::optional<FieldLine> at = fieldOfLine(line);
            ASSERT_TRUE(at) << "line " << line;
            EXPECT_EQ(at->field, field) << "line " << line;
            EXPECT_EQ(at->entry, entry) << "line " << line;
        }
    }
    EXPECT_EQ(line, DATA_LINE_COUNT);
    EXPECT_FALSE(fieldOfLine(-1));
    EXPECT_FALSE(fieldOfLine(DATA_LINE_COUNT));
}

// A number's place is a member of its own: what is stored in an entry reads back and shows on
// that entry's list line alone.
TEST(BlockFields, ANumberStoredInItsPlaceShowsOnItsOwnLineAlone)
{
    for (const BlockField* field : BLOCK_FIELDS) {
        if (!field->numbers.read) continue;
        for (int entry = 0; entry < field->count; ++entry) {
            DeviceData block{};
            field->numbers.store(block, entry, 1234);
            EXPECT_EQ(field->numbers.read(block, entry), 1234);
            const std::vector<LineDifference> differences = differingLines(DeviceData{}, block);
            ASSERT_EQ(differences.size(), 1u) << field->jsonMember << " " << entry;
            EXPECT_EQ(differences[0].index, firstLineOf(*field) + entry) << field->jsonMember << " " << entry;
        }
    }
}

// A row's messages name the bounds its editor and the write keep, so a bound changed in its row
// and not in its words is caught here: the editor's refusals end with the bound, the write's
// refusal names both ends.
TEST(BlockFields, TheMessagesOfANumberNameItsBounds)
{
    int checked = 0;
    for (const BlockField* field : BLOCK_FIELDS) {
        const std::string row = field->jsonMember;
        if (field->editor.tooLow) {
            EXPECT_TRUE(std::string(field->editor.tooLow).ends_with(" " + std::to_string(field->editor.least))) << row;
            ++checked;
        }
        if (field->editor.tooHigh) {
            EXPECT_TRUE(std::string(field->editor.tooHigh).ends_with(" " + std::to_string(field->editor.most))) << row;
            ++checked;
        }
        if (field->kind == FieldKind::WHOLE_NUMBER && field->write.text) {
            const std::string text = field->write.text;
            const std::string bounds =
                "от " + std::to_string(field->write.least) + " до " + std::to_string(field->write.most);
            EXPECT_TRUE(text.ends_with(bounds)) << row << ": " << text;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace taxi
