/*
 * Checks the raw storage of a device block: clearing it, reading a header line as text, trimming a
 * text's end and storing a line with padding. The header lines are 24-byte fields that need no
 * zero byte at the end, so the tests look for reads and writes that go past a line. The fixture's
 * helpers set and read whole lines as bytes, without the functions under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/device_data.h"

namespace taxi {
namespace {

class DeviceDataTest : public ::testing::Test {
protected:
    // The size check comes first because the copy reads 24 bytes from the string. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void setLine(int i, const std::string& bytes)
    {
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(HEADER_LINE_LENGTH));
        std::memcpy(deviceData.headerLines[i], bytes.data(), HEADER_LINE_LENGTH);
    }

    std::string lineBytes(int i) const
    {
        // Built with an explicit length, so zero bytes inside the line are kept and compared.
        return std::string(reinterpret_cast<const char*>(deviceData.headerLines[i]), HEADER_LINE_LENGTH);
    }

    DeviceData deviceData{};
    DocumentState documentState;
};

TEST_F(DeviceDataTest, ResetClearsEveryByteAndLeavesTheDocumentAlone)
{
    // Fills the block with a nonzero pattern first, or a reset that skipped some bytes would go
    // unnoticed in a block that starts zeroed.
    std::memset(&deviceData, 0xA5, sizeof deviceData);
    documentState = {"file.dRk", true};

    resetDeviceData(deviceData);

    const auto* bytes = reinterpret_cast<const unsigned char*>(&deviceData);
    for (std::size_t i = 0; i < sizeof deviceData; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(deviceData.pulsesPerKm, 0);  // not the 200 a load gives
    EXPECT_EQ(documentState.fileName, "file.dRk");
    EXPECT_TRUE(documentState.modified);
}

TEST_F(DeviceDataTest, HeaderLineTextEndsAtTheFirstZeroByteAndNeverPastTheLine)
{
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {std::string(24, '\0'), ""},
        {std::string("AB\0CDEFGHIJKLMNOPQRSTUVW", 24), "AB"},
        {"ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX"},
        {"Taxi" + std::string(20, ' '), "Taxi" + std::string(20, ' ')},
    };
    // Line 1 filled after line 0, so a read past line 0 would show line 1's bytes.
    setLine(1, std::string(24, 'Z'));
    for (const auto& c : cases) {
        setLine(0, c.bytes);
        EXPECT_EQ(headerLineText(deviceData, 0), c.text);
    }
}

// Bytes up to 0x20 are cut from the end, and 0x80 and 0xff must stay: they are letters or signs in
// the code pages, though negative where char is signed. A zero byte ends the text before trimming,
// so "ab \0cd" becomes "ab " and then "ab".
TEST(DeviceDataText, TrimTrailingBlanksRemovesControlBytesAndSpacesFromTheEndOnly)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {" \t\r\n\x01", ""},
        {"!abc \t\r\n\x01\x1f ", "!abc"},
        {"!  lead", "!  lead"},
        {"a\x01 b", "a\x01 b"},
        {"\x80 ", "\x80"},
        {"ab\xff\x20\x20", "ab\xff"},
        {std::string("ab \0cd", 6), "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(trimTrailingBlanks(c.in), c.out) << '"' << c.in << '"';
}

TEST_F(DeviceDataTest, StoreHeaderLinePadsWithSpacesAndTakesAtMost24Bytes)
{
    const std::string thirty = "123456789012345678901234567890";
    const struct {
        std::string bytes;
        std::size_t n;
        std::string stored;
    } cases[] = {
        {"", 0, std::string(24, ' ')},
        {"abc", 3, "abc" + std::string(21, ' ')},
        {"abcdef", 2, "ab" + std::string(22, ' ')},
        {thirty, 30, thirty.substr(0, 24)},
    };
    for (const auto& c : cases) {
        resetDeviceData(deviceData);
        storeHeaderLine(deviceData, 4, c.bytes.data(), c.n);
        EXPECT_EQ(lineBytes(4), c.stored);
        EXPECT_EQ(deviceData.tariffs[0].MOV, 0);  // the next field is untouched
    }
}

}  // namespace
}  // namespace taxi
