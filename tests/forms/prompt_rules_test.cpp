/*
 * Checks how text typed into the prompts becomes numbers, and how numbers become the text a prompt
 * opens with. It covers the password, plain unsigned fields and the five date and time fields. The
 * tests share no state: each passes texts or numbers to a function and compares what comes back.
 */
#include "forms/prompt_rules.h"

#include <gtest/gtest.h>

namespace taxi {
namespace {

// The count keeps what the number loses: "7" and "007" both give 7, but with counts 1 and 3.
TEST(PasswordField, ValueIsTheNumberAndCountIsEveryCharacterTyped)
{
    struct Case {
        const char* typed;
        std::uint32_t value;
        int count;
    } cases[] = {
        {"", 0, 0}, {"7", 7, 1}, {"007", 7, 3}, {"000123", 123, 6}, {"000", 0, 3}, {"999999", 999999, 6},
    };
    for (const auto& c : cases) {
        const PasswordEntry entry = readPasswordField(c.typed);
        EXPECT_EQ(entry.value, c.value) << '"' << c.typed << '"';
        EXPECT_EQ(entry.digitCount, c.count) << '"' << c.typed << '"';
    }
}

// Of 25 digits typed, 18 are counted; the value is not checked here.
TEST(PasswordField, CountStopsAtWhatTheReadBufferHolds)
{
    EXPECT_EQ(readPasswordField(std::string(25, '1')).digitCount, 18);
}

// Six digits fit and seven do not. The last refused text holds full-width digits, which look like
// numbers but are not ASCII.
TEST(PasswordField, TextFromOutsideFitsOnlyAsTheFieldWouldTakeIt)
{
    for (const char* fits : {"", "0", "007", "999999"}) EXPECT_TRUE(passwordTextFitsField(fits)) << fits;
    for (const char* refused : {"1234567", "12a", " 12", "12\n", "-1", "１２"})
        EXPECT_FALSE(passwordTextFitsField(refused)) << refused;
}

// Leading zeros do not come back: "007" reads as 7 and reopens as "7", and "000" reopens empty.
TEST(PasswordField, OpensEmptyForZeroAndWithTheNumberOtherwise)
{
    EXPECT_EQ(passwordFieldText(0), "");
    EXPECT_EQ(passwordFieldText(7), "7");
    EXPECT_EQ(passwordFieldText(123456), "123456");
}

TEST(UnsignedField, ReadsAsTheDialogDoes)
{
    EXPECT_EQ(readUnsignedField(""), 0u);
    EXPECT_EQ(readUnsignedField("0042"), 42u);
    EXPECT_EQ(readUnsignedField("4294967295"), 4294967295u);
    EXPECT_EQ(readUnsignedField("4294967296"), 0u);  // past 32 bits
    // One stray letter makes the whole field 0, not the 12 before it.
    EXPECT_EQ(readUnsignedField("12a"), 0u);
}

// The last case is refused for its time of 99:99, not for day 32.
TEST(DateTimeEntry, OnlyTheHourAndMinuteAreJudged)
{
    struct Case {
        std::array<std::string, 5> fields;  // day, month, year, hour, minute
        bool accepted;
    } cases[] = {
        {{"5", "3", "09", "23", "59"}, true},   {{"5", "3", "09", "24", "0"}, false},
        {{"5", "3", "09", "0", "60"}, false},   {{"", "", "", "", ""}, true},  // empty fields read as 0:00
        {{"0", "13", "99", "12", "0"}, true},  // day 0 and month 13 are the meter's to refuse
        {{"32", "1", "24", "99", "99"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dateTimeEntryAccepted(readDateTimeFields(c.fields)), c.accepted)
            << c.fields[0] << '.' << c.fields[1] << '.' << c.fields[2] << ' ' << c.fields[3] << ':' << c.fields[4];
}

// Five different numbers, so a swap of two fields would show. "09" reads as decimal 9, and the
// year stays without its century.
TEST(DateTimeEntry, FieldsGoIntoTheirOwnPlaces)
{
    const DateTimeEntry entry = readDateTimeFields({"5", "3", "09", "14", "7"});
    EXPECT_EQ(entry.day, 5);
    EXPECT_EQ(entry.month, 3);
    EXPECT_EQ(entry.year, 9);
    EXPECT_EQ(entry.hour, 14);
    EXPECT_EQ(entry.minute, 7);
}

TEST(DateTimeEntry, OpensWithTwoDigitYearAndNoLeadingZeros)
{
    const auto texts = dateTimeFieldTexts(5, 3, 2024, 9, 7);
    EXPECT_EQ(texts, (std::array<std::string, 5>{"5", "3", "24", "9", "7"}));
    // The year 2000 leaves 0 and shows as one digit, not "00".
    EXPECT_EQ(dateTimeFieldTexts(1, 1, 2000, 0, 0)[2], "0");
}

}  // namespace
}  // namespace taxi
