// Where the settings block lies in the read reply, and the payloads that write it.
#include "link/transfer_layouts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/device_data.h"
#include "link/request_frame.h"
#include "tests/support/fixtures.h"
#include "tests/support/memory_line.h"
#include "tests/support/own_records.h"

namespace taxi {
namespace {

using test::Bytes;

// The read reply of the fixture, with count as the bytes collected.
void fillReadReply(Reply& reply, std::int32_t count)
{
    // Clears the buffer past the fixture too. The count is set apart from the bytes, so a test can
    // claim a shorter reply while the full fixture lies in the buffer, and a decoder that reads
    // past the count is caught.
    reply = {};
    reply.count = count;
    const Bytes fixture = test::readReplyFixture();
    std::copy(fixture.begin(), fixture.end(), reply.buffer.begin());
}

// Gives each test its own records: the reply, the settings block, the document state, the
// passwords and the line.
class LayoutTest : public ::testing::Test, protected test::OwnRecords {};

TEST_F(LayoutTest, DecodeFillsTheWholeBlock)
{
    fillReadReply(reply, 279);
    std::memset(&deviceData, 0x5A, sizeof deviceData);  // nothing of the old block survives
    // A name and a modified mark from an earlier document. Decoding must replace the name with its
    // own label and clear the mark.
    documentState = {"old.dRk", true};
    decodeReadReply(reply, deviceData, documentState);
    // Five header lines of 24 bytes, one after another from position 2.
    EXPECT_EQ(std::memcmp(deviceData.headerLines, &reply.buffer[2], 120), 0);
    for (int t = 0; t < 9; ++t) {
        SCOPED_TRACE(t + 1);
        // The fixture's amounts name their own place: tariff number * 1000 + field number, so 3003
        // is SET of tariff 3. A record read from the wrong offset gives a wrong number.
        EXPECT_EQ(deviceData.tariffs[t].MOV, (t + 1) * 1000 + 1);
        EXPECT_EQ(deviceData.tariffs[t].STOP, (t + 1) * 1000 + 2);
        EXPECT_EQ(deviceData.tariffs[t].SET, (t + 1) * 1000 + 3);
        EXPECT_EQ(deviceData.tariffs[t].ABON, (t + 1) * 1000 + 4);
    }
    // The hour and minute bytes are joined as hour * 100 + minute: 22:30 gives 2230 and 6:05 gives
    // 605.
    EXPECT_EQ(deviceData.switchOnTimes[0], 2230);
    EXPECT_EQ(deviceData.switchOnTimes[1], 605);
    EXPECT_EQ(deviceData.pulsesPerKm, 1000);
    EXPECT_EQ(documentState.fileName, "Считано_из_таксометра");
    EXPECT_FALSE(documentState.modified);
}

// A field is taken only when it ends before the reply's last byte, its checksum; tariffs 4..9
// only when the reply holds more than 202 bytes. What a reply does not hold stays 0.
TEST_F(LayoutTest, FieldsComeOnlyFromBeforeTheChecksum)
{
    const struct {
        std::int32_t count;
        bool headerLine5;  // positions 98..121
        bool tariff3;      // 158..173
        bool pulses;       // 180, 181
        int laterTariffs;  // of tariffs 4..9, from 182 on
    } cases[] = {
        {0, false, false, false, 0},  {3, false, false, false, 0}, {122, false, false, false, 0},
        {123, true, false, false, 0}, {182, true, true, false, 0}, {183, true, true, true, 0},
        {202, true, true, true, 0},   {203, true, true, true, 1},  {278, true, true, true, 5},
        {279, true, true, true, 6},   {1000, true, true, true, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        fillReadReply(reply, c.count);
        decodeReadReply(reply, deviceData, documentState);
        EXPECT_EQ(deviceData.headerLines[4][0], c.headerLine5 ? 0x20 : 0);
        // ABON is the last field of a tariff, so finding it shows that the record was taken to its
        // end.
        EXPECT_EQ(deviceData.tariffs[2].ABON, c.tariff3 ? 3004 : 0);
        EXPECT_EQ(deviceData.pulsesPerKm, c.pulses ? 1000 : 0);
        // Tariff 4 has index 3, so t - 3 counts the later tariffs from 0. With laterTariffs 1,
        // tariff 4 is expected and tariffs 5 to 9 stay 0.
        for (int t = 3; t < 9; ++t)
            EXPECT_EQ(deviceData.tariffs[t].ABON, t - 3 < c.laterTariffs ? (t + 1) * 1000 + 4 : 0) << t + 1;
    }
}

// A short reply after a full one: the collection cleared the buffer, and the decoder takes
// nothing from the short reply's checksum on, so no tariff carries the older reply's amounts.
TEST_F(LayoutTest, ShortReplyCarriesNoStaleTariffs)
{
    // Unlike the tests above, this one goes through collectReply, so both the clearing of the
    // buffer and the decoder's limit are at work.
    test::MemoryLine line;
    serialLine = line.serialLine();
    ASSERT_TRUE(openPort(serialLine, 1));
    fillReadReply(reply, 279);
    // The 278 bytes before the checksum, which withChecksum then adds to make 279. They are copied
    // out first because collectReply writes into the same reply.
    Bytes full(reply.buffer.begin(), reply.buffer.begin() + 278);
    line.queue(test::withChecksum(full));
    ASSERT_EQ(collectReply(serialLine, reply), 279);
    // With the checksum added this makes 203 bytes, the shortest reply from which tariff 4 is
    // taken. Tariff 4 ends at position 197, while tariff 5 would run on to 213.
    Bytes shortReply(reply.buffer.begin(), reply.buffer.begin() + 202);  // tariff 4 and two bytes of tariff 5
    line.queue(test::withChecksum(shortReply));
    ASSERT_EQ(collectReply(serialLine, reply), 203);
    decodeReadReply(reply, deviceData, documentState);
    EXPECT_EQ(deviceData.tariffs[3].ABON, 4004);
    // Tariff 5 reaches past the checksum at position 202: none of it is taken.
    for (int t = 4; t < 9; ++t) EXPECT_EQ(deviceData.tariffs[t].MOV | deviceData.tariffs[t].STOP, 0) << t + 1;
}

// The decoder checks no ranges. Pulses are unsigned 16-bit, so FF FF is 65535; amounts are signed
// 32-bit, so all ones is -1; times are hour * 100 + minute whatever the bytes hold, so 255:255
// becomes 25500 + 255 = 25755.
TEST_F(LayoutTest, DecodeTakesValuesAsTheMeterSentThem)
{
    struct Case {
        const char* what;
        std::size_t at;
        Bytes bytes;
        // A function and not a value, because the field must be read after the decode in the loop,
        // not while the table is built.
        std::function<std::int32_t()> field;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"pulses 1000", 180, {0x03, 0xE8}, [this] { return deviceData.pulsesPerKm; }, 1000},
        {"pulses 65535", 180, {0xFF, 0xFF}, [this] { return deviceData.pulsesPerKm; }, 65535},
        {"pulses below the floor", 180, {0x00, 0x05}, [this] { return deviceData.pulsesPerKm; }, 5},
        {"switch-on 99:99", 176, {99, 99}, [this] { return deviceData.switchOnTimes[1]; }, 9999},
        {"switch-on 255:255", 174, {255, 255}, [this] { return deviceData.switchOnTimes[0]; }, 25755},
        {"amount 500", 126, {0x00, 0x00, 0x01, 0xF4}, [this] { return deviceData.tariffs[0].MOV; }, 500},
        {"amount 2^31 reads negative",
         158 + 12,
         {0x80, 0x00, 0x00, 0x00},
         [this] { return deviceData.tariffs[2].ABON; },
         INT32_MIN},
        {"amount all ones", 262 + 12, {0xFF, 0xFF, 0xFF, 0xFF}, [this] { return deviceData.tariffs[8].ABON; }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All other bytes are zero, and the count of 279 makes every field count as held.
        reply = {};
        reply.count = 279;
        std::copy(c.bytes.begin(), c.bytes.end(), reply.buffer.begin() + static_cast<std::ptrdiff_t>(c.at));
        decodeReadReply(reply, deviceData, documentState);
        EXPECT_EQ(c.field(), c.expected);
    }
}

// Positions 0 and 1 are the length and the code; 122 to 125 and 178 to 179 lie between fields.
// With a count of 1000 the checksum's place is 999, so the bytes from 278 on come before it and
// must still be ignored.
TEST_F(LayoutTest, UnusedPositionsNeverReachTheBlock)
{
    fillReadReply(reply, 1000);
    decodeReadReply(reply, deviceData, documentState);
    const DeviceData plain = deviceData;
    for (std::size_t at : {0, 1, 122, 123, 124, 125, 178, 179}) reply.buffer[at] = 0xFF;
    for (std::size_t at = 278; at < 1000; ++at) reply.buffer[at] = 0xFF;
    decodeReadReply(reply, deviceData, documentState);
    EXPECT_EQ(std::memcmp(&plain, &deviceData, sizeof plain), 0);
}

// Tariff codes come in two runs, 0x67 to 0x69 for tariffs 1 to 3 and 0x20 to 0x25 for tariffs 4 to
// 9, so one base plus the index does not give them. Header lines run from 0x62 to 0x66, right
// below tariff 1.
TEST_F(LayoutTest, CommandCodesOfHeaderLinesAndTariffs)
{
    const std::uint8_t tariffs[] = {0x67, 0x68, 0x69, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(tariffCommand(i), tariffs[i]) << "tariff " << i + 1;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(headerLineCommand(i), 0x62 + i);
}

// An answer that holds a number: the meter's side and the program's meet; one cut short of its
// four bytes does not hold it, and is missed as a cut read reply is.
TEST_F(LayoutTest, ANumberAnswerCarriesItsFourBytesMostSignificantFirst)
{
    // The length 7 counts the whole frame with its checksum. The bytes before the checksum add up
    // to 140, so the checksum is 256 - 140 = 116, which brings the sum of all seven to 0 in eight
    // bits.
    const auto answer = numberAnswer(0x7B, 0x01020304);
    // clang-format off
    const Bytes expected{0x07, 0x7B, 0x01, 0x02, 0x03, 0x04, static_cast<std::uint8_t>(-(0x07 + 0x7B + 1 + 2 + 3 + 4))};
    // clang-format on
    EXPECT_EQ(Bytes(answer.begin(), answer.end()), expected);
    EXPECT_TRUE(replyAccepted(answer.data(), answer.size()));
    Reply reply;
    std::copy(answer.begin(), answer.end(), reply.buffer.begin());
    reply.count = NUMBER_ANSWER_LENGTH;
    EXPECT_EQ(answerNumber(reply), 0x01020304u);

    struct Case {
        AnswerHolds holds;
        std::int32_t count;
        bool held;
    };
    // A number needs all 7 bytes: length, code, four for the number, checksum. With 6, the last
    // byte counts as the checksum and the number has only three. A bare code needs 3, and a block
    // of 250 bytes is cut before its end.
    for (const Case& c : {Case{AnswerHolds::NUMBER, 7, true}, Case{AnswerHolds::NUMBER, 6, false},
                          Case{AnswerHolds::CODE_ONLY, 3, true}, Case{AnswerHolds::BLOCK, 279, true},
                          Case{AnswerHolds::BLOCK, 250, false}})
        EXPECT_EQ(answerHoldsItsFields(c.holds, c.count), c.held) << static_cast<int>(c.holds) << " " << c.count;
}

// Bytes 16 to 19 depend on the tariff. Tariffs 1 and 2 carry hour, minute and the low 16 bits of
// the pulses, so 70000, which is 0x11170, goes out as 11 70. The rows for tariffs 3 and 9 carry
// the pulses in all four bytes, 00 01 11 70, and no time. The time is split by dividing by 100:
// 25601 gives hour 256, whose low byte is 0, and -130 gives -1 and -30, sent as FF and E2.
TEST_F(LayoutTest, TariffPayloads)
{
    struct Case {
        const char* what;
        int index;
        TariffRecord amounts;
        std::int32_t switchOn;
        std::int32_t pulses;
        std::array<std::uint8_t, 20> expected;
    };
    // The payload's bytes: MOV, STOP, SET and ABON, four each; the switch-on time; the pulses.
    // clang-format off
    const Case cases[] = {
        {"tariff 1 at 22:30, 1000 pulses", 0, {500, 0, 1, 0x7FFFFFFF}, 2230, 1000,
         {0, 0, 0x01, 0xF4,  0, 0, 0, 0,  0, 0, 0, 1,  0x7F, 0xFF, 0xFF, 0xFF,  22, 30,  0x03, 0xE8}},
        {"tariff 2 keeps the low 16 pulse bits", 1, {-1, 0, 0, 0}, 605, 70000,
         {0xFF, 0xFF, 0xFF, 0xFF,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  6, 5,  0x11, 0x70}},
        {"tariff 2, a time beyond the editor's", 1, {0, 0, 0, 0}, 25601, 0,
         {0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0x00, 1,  0, 0}},
        {"tariff 1, a negative time truncates towards zero", 0, {0, 0, 0, 0}, -130, 0,
         {0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0xFF, 0xE2,  0, 0}},
        {"tariff 3 carries the whole pulse count", 2, {1, 2, 3, 4}, 2230, 1000,
         {0, 0, 0, 1,  0, 0, 0, 2,  0, 0, 0, 3,  0, 0, 0, 4,  0x00, 0x00,  0x03, 0xE8}},
        {"tariff 9, pulses above 16 bits", 8, {0, 0, 0, INT32_MIN}, 2230, 70000,
         {0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0x80, 0, 0, 0,  0x00, 0x01,  0x11, 0x70}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDeviceData(deviceData);
        deviceData.tariffs[c.index] = c.amounts;
        // Both times get the same value, so a row holds whichever of the two the tariff sends.
        deviceData.switchOnTimes[0] = deviceData.switchOnTimes[1] = c.switchOn;
        deviceData.pulsesPerKm = c.pulses;
        EXPECT_EQ(tariffPayload(deviceData, c.index), c.expected);
    }
}

// The senders put their payload into one frame with the right code and length.
TEST_F(LayoutTest, SendersWriteTheirFrames)
{
    // The frames share one form: length, code, four bytes of access password number, one byte for
    // its second value, the payload from byte 7, then the checksum. Payloads of 24, 20, 5, 3 and 2
    // bytes therefore give lengths of 32, 28, 13, 11 and 10.
    test::MemoryLine line;
    serialLine = line.serialLine();
    ASSERT_TRUE(openPort(serialLine, 1));
    accessPassword = {7, 3};

    // Zeros in the middle and bytes above 0x7F: a sender that treated the line as a
    // zero-terminated string would stop after the 'A'.
    const std::uint8_t withZeros[24] = {'A', 0, 'B', 0xA0, 0, 0, 0x20, 0xFF};
    std::memcpy(deviceData.headerLines[4], withZeros, 24);
    sendHeaderLine(serialLine, deviceData, 4, accessPassword);
    deviceData.tariffs[3].MOV = 500;
    deviceData.pulsesPerKm = 1000;
    sendTariff(serialLine, deviceData, 3, accessPassword);
    newPassword = {42, 6};
    sendNewPassword(serialLine, CommandCode::SET_TAXIMETER_PASSWORD, newPassword, accessPassword);
    clockSetting = {};
    clockSetting.wDay = 5;
    clockSetting.wMonth = 3;
    clockSetting.wYear = 9;
    clockSetting.wHour = 0x117;  // only the low 8 bits travel
    clockSetting.wMinute = 59;
    sendDate(serialLine, clockSetting, accessPassword);
    sendTime(serialLine, clockSetting, accessPassword);

    ASSERT_EQ(line.writes.size(), 5u);
    const Bytes& header = line.writes[0].bytes;
    ASSERT_EQ(header.size(), 32u);
    EXPECT_EQ(header[1], 0x66);
    EXPECT_TRUE(std::equal(header.begin() + 7, header.begin() + 31, withZeros)) << "zero bytes go out in place";
    const Bytes& tariff = line.writes[1].bytes;
    ASSERT_EQ(tariff.size(), 28u);
    EXPECT_EQ(tariff[1], 0x20);
    EXPECT_EQ(Bytes(tariff.begin() + 7, tariff.begin() + 11), (Bytes{0, 0, 1, 0xF4}));
    // Tariff 4 carries the pulses in four bytes, at the end of its payload: 1000 is 00 00 03 E8.
    EXPECT_EQ(Bytes(tariff.begin() + 23, tariff.begin() + 27), (Bytes{0, 0, 0x03, 0xE8}));
    // The access password 7, 3 comes first and the new one 42, 6 after it, in the same form of
    // four bytes and one.
    EXPECT_EQ(line.writes[2].bytes, test::withChecksum({13, 0x99, 0, 0, 0, 7, 3, 0, 0, 0, 42, 6}));
    // The date travels as day, month, year, which is not the order in which clockSetting holds
    // them.
    EXPECT_EQ(line.writes[3].bytes, test::withChecksum({11, 0x94, 0, 0, 0, 7, 3, 5, 3, 9}));
    EXPECT_EQ(line.writes[4].bytes, test::withChecksum({10, 0x93, 0, 0, 0, 7, 3, 0x17, 59}));
    EXPECT_EQ(line.clearCount, 5) << "every send clears the port first";
}

}  // namespace
}  // namespace taxi
