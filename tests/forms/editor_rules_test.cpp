/*
 * Checks both directions between the device block and the editors' text fields: what a field shows
 * for a stored value, and what a typed text leaves in the block or is refused for. Each test
 * plants raw values in the fixture's block, calls the text or store functions, and compares texts,
 * verdicts and stored values. Some tests feed the shown texts straight back into the store
 * function, since an OK without a change must not alter a number. Where a store can refuse, the
 * test also checks that the old value stays.
 */
#include "forms/editor_rules.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/device_data.h"

namespace taxi {
namespace {

// GoogleTest builds a new fixture for each test, so every test starts from a zeroed block and no
// write carries over to the next.
class EditorRules : public ::testing::Test {
protected:
    DeviceData deviceData{};

    // Takes the line at its full fixed length, zero bytes included, so a comparison also covers
    // the padding.
    std::string lineBytes(int line)
    {
        return std::string(reinterpret_cast<const char*>(deviceData.headerLines[line]), HEADER_LINE_LENGTH);
    }
    // The bytes must not be longer than HEADER_LINE_LENGTH, because the copy has no bound of its
    // own. Clearing first leaves zeros after a shorter text.
    void setLineBytes(int line, const std::string& bytes)
    {
        std::memset(deviceData.headerLines[line], 0, HEADER_LINE_LENGTH);
        std::memcpy(deviceData.headerLines[line], bytes.data(), bytes.size());
    }
};

// Indexes count from 0 and captions from 1; the special mark starts at index 2, the third tariff.
TEST_F(EditorRules, Captions)
{
    EXPECT_EQ(editorCaption(HEADER_LINE_FIELDS, 0), "Клише: строка 1");
    EXPECT_EQ(editorCaption(HEADER_LINE_FIELDS, 4), "Клише: строка 5");
    EXPECT_EQ(editorCaption(TARIFF_FIELDS, 0), "Тариф 1");
    EXPECT_EQ(editorCaption(TARIFF_FIELDS, 1), "Тариф 2");
    EXPECT_EQ(editorCaption(TARIFF_FIELDS, 2), "Тариф 3 (специальный)");
    EXPECT_EQ(editorCaption(TARIFF_FIELDS, 8), "Тариф 9 (специальный)");
    EXPECT_EQ(editorCaption(SWITCH_ON_TIME_FIELDS, 1), "Время включения тарифа 2");
}

// A negative number shows as its 32-bit pattern: -5 becomes 4294967296 - 5 = 4294967291.
TEST_F(EditorRules, NumbersShowAsUnsigned32Bit)
{
    EXPECT_EQ(unsignedFieldText(0), "0");
    EXPECT_EQ(unsignedFieldText(9999999), "9999999");
    EXPECT_EQ(unsignedFieldText(-5), "4294967291");
    EXPECT_EQ(unsignedFieldText(INT32_MIN), "2147483648");
}

TEST_F(EditorRules, HeaderLineOpensTrimmedAndUpToItsFirstZeroByte)
{
    setLineBytes(0, "\x92\xa0\xaa\xe1\xa8  ");  // "Такси" in code page 866, trailing blanks
    EXPECT_EQ(headerLineFieldText(deviceData, 0), "Такси");
    // The explicit length 5 keeps the bytes after the embedded zero; without it the string would
    // end at "AB" and the test would prove nothing.
    setLineBytes(1, std::string("AB\0CD", 5));
    EXPECT_EQ(headerLineFieldText(deviceData, 1), "AB");
    // A full line has no zero byte to end it, so the reader has to stop at the line's length.
    setLineBytes(2, std::string(24, 'W'));
    EXPECT_EQ(headerLineFieldText(deviceData, 2), std::string(24, 'W'));
}

TEST_F(EditorRules, HeaderLineStoresCodePage866PaddedWithSpaces)
{
    storeHeaderLineField(deviceData, 0, "  Такси ");
    EXPECT_EQ(lineBytes(0), "  \x92\xa0\xaa\xe1\xa8 " + std::string(16, ' '));  // typed spaces kept
    storeHeaderLineField(deviceData, 1, "");
    EXPECT_EQ(lineBytes(1), std::string(24, ' '));
    storeHeaderLineField(deviceData, 2, std::string(30, 'x'));
    EXPECT_EQ(lineBytes(2), std::string(24, 'x'));

    // OK without a change gives back the bytes before the zero byte, and spaces after them.
    setLineBytes(3, std::string("AB\0CD", 5));
    storeHeaderLineField(deviceData, 3, headerLineFieldText(deviceData, 3));
    EXPECT_EQ(lineBytes(3), "AB" + std::string(22, ' '));
}

TEST_F(EditorRules, TariffFieldsGoBackBitForBitWithoutACheck)
{
    deviceData.tariffs[3] = {1050, -5, 0, 9999999};
    const auto texts = tariffFieldTexts(deviceData, 3);
    EXPECT_EQ(texts, (std::array<std::string, 4>{"1050", "4294967291", "0", "9999999"}));
    // Cleared so that the old amounts cannot satisfy the checks after the store.
    deviceData.tariffs[3] = {};
    storeTariffFields(deviceData, 3, texts);
    EXPECT_EQ(deviceData.tariffs[3].MOV, 1050);
    EXPECT_EQ(deviceData.tariffs[3].STOP, -5);
    EXPECT_EQ(deviceData.tariffs[3].ABON, 9999999);

    // An empty amount field stores 0.
    storeTariffFields(deviceData, 0, {"", "7", "", "12"});
    EXPECT_EQ(deviceData.tariffs[0].MOV, 0);
    EXPECT_EQ(deviceData.tariffs[0].STOP, 7);
    EXPECT_EQ(deviceData.tariffs[0].SET, 0);
    EXPECT_EQ(deviceData.tariffs[0].ABON, 12);
}

// An accepted pair is stored as hours * 100 + minutes, so 7 and 30 give 730, and two empty fields
// give 0. With both parts wrong, as in 24:60, the hours are reported.
TEST_F(EditorRules, SwitchOnTimeChecksHoursFirst)
{
    struct Case {
        const char* hours;
        const char* minutes;
        SwitchOnTimeCheck check;
        std::int32_t stored;
    };
    const Case cases[] = {
        {"24", "00", SwitchOnTimeCheck::BAD_HOURS, 1111}, {"23", "60", SwitchOnTimeCheck::BAD_MINUTES, 1111},
        {"24", "60", SwitchOnTimeCheck::BAD_HOURS, 1111}, {"", "", SwitchOnTimeCheck::STORED, 0},
        {"7", "30", SwitchOnTimeCheck::STORED, 730},      {"23", "59", SwitchOnTimeCheck::STORED, 2359},
    };
    for (const Case& c : cases) {
        // Planted again for each case, since an accepted case overwrites it; a refused one must
        // leave 1111.
        deviceData.switchOnTimes[1] = 1111;
        EXPECT_EQ(storeSwitchOnTimeFields(deviceData, SWITCH_ON_TIME_FIELDS, 1, c.hours, c.minutes), c.check)
            << c.hours << ":" << c.minutes;
        EXPECT_EQ(deviceData.switchOnTimes[1], c.stored) << c.hours << ":" << c.minutes;
    }
}

// Division truncates toward zero, so -730 splits into -7 and -30, shown as 4294967289 and
// 4294967266. Read back as signed numbers they pass the limits, and -7 * 100 - 30 is -730 again. A
// limit check on the unsigned values would refuse them.
TEST_F(EditorRules, NegativeSwitchOnTimeOpensUnsignedAndGoesBackUnchanged)
{
    deviceData.switchOnTimes[0] = 730;
    EXPECT_EQ(switchOnTimeFieldTexts(deviceData, SWITCH_ON_TIME_FIELDS, 0), (std::array<std::string, 2>{"7", "30"}));
    deviceData.switchOnTimes[0] = -730;
    const auto texts = switchOnTimeFieldTexts(deviceData, SWITCH_ON_TIME_FIELDS, 0);
    EXPECT_EQ(texts, (std::array<std::string, 2>{"4294967289", "4294967266"}));
    deviceData.switchOnTimes[0] = 0;
    EXPECT_EQ(storeSwitchOnTimeFields(deviceData, SWITCH_ON_TIME_FIELDS, 0, texts[0], texts[1]),
              SwitchOnTimeCheck::STORED);
    EXPECT_EQ(deviceData.switchOnTimes[0], -730);
}

TEST_F(EditorRules, PulsesFrom200To65535)
{
    struct Case {
        const char* field;
        const char* refusal;  // nullptr: stored
    };
    // Both ends of the range are accepted. 65736 is 65536 + 200, so it would pass as 200 if the
    // number were cut to 16 bits before the check.
    const Case cases[] = {
        {"199", PULSES_TOO_LOW_TEXT},
        {"", PULSES_TOO_LOW_TEXT},
        {"200", nullptr},
        {"65535", nullptr},
        {"65536", PULSES_TOO_HIGH_TEXT},
        {"65736", PULSES_TOO_HIGH_TEXT},
        {"9999999", PULSES_TOO_HIGH_TEXT},
        {"4294967295", PULSES_TOO_LOW_TEXT},  // -1 as a signed number
    };
    for (const Case& c : cases) {
        deviceData.pulsesPerKm = 1234;
        const auto refusal = storeNumberField(deviceData, PULSES_FIELD, 0, c.field);
        if (c.refusal) {
            // Must stop the test here, because the next line dereferences the refusal.
            ASSERT_TRUE(refusal) << c.field;
            EXPECT_EQ(*refusal, c.refusal);
            EXPECT_EQ(deviceData.pulsesPerKm, 1234) << c.field;
        } else {
            EXPECT_FALSE(refusal) << c.field;
            EXPECT_EQ(deviceData.pulsesPerKm, std::stoi(c.field));
        }
    }
    EXPECT_STREQ(PULSES_TOO_LOW_TEXT, "Неверное значение\nдолжно быть больше 200");
    EXPECT_STREQ(PULSES_TOO_HIGH_TEXT, "Неверное значение\nдолжно быть не больше 65535");
}

}  // namespace
}  // namespace taxi
