// The simulated meter's answers, and that what it holds travels both ways through the
// program's own frames and decoder unchanged.
#include "sim/meter_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>

#include "link/transfer_layouts.h"
#include "sim/simulated_meter.h"
#include "tests/support/model_meter.h"
#include "tests/support/own_records.h"

namespace taxi::sim {
namespace {

// The length counts 8 bytes of frame besides the payload, so a header line of 24 makes a frame of
// 32. The password is the caller's, which lets a test send a wrong one.
Bytes frame(std::uint8_t command, AccessPassword password, Bytes payload = {})
{
    const RequestFrame f =
        buildRequestFrame(command, static_cast<std::uint8_t>(8 + payload.size()), payload.data(), password);
    return Bytes(f.bytes.begin(), f.bytes.begin() + f.length);
}

// Compares all the bytes of the block, so a member that is added later is covered without a change
// here.
bool sameBlock(const DeviceData& a, const DeviceData& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(MeterModel, ReadReplyDecodesIntoTheSameBlock)
{
    DeviceData edges{};
    // Fills the five lines of 24 with odd values from 1 to 239. None is zero, many are above 127,
    // and no two are alike, so a shifted, truncated or sign-extended byte shows.
    for (int i = 0; i < 120; ++i) edges.headerLines[i / 24][i % 24] = static_cast<std::uint8_t>(i * 2 + 1);
    // Values at both ends of the 32-bit range, and small negative ones, so that a wrong byte order
    // or a lost sign cannot go unnoticed. Adding t makes the tariffs differ, which exposes swapped
    // ones.
    for (int t = 0; t < 9; ++t) edges.tariffs[t] = {INT32_MIN + t, -1 - t, INT32_MAX - t, t};
    edges.switchOnTimes[0] = 2359;
    edges.switchOnTimes[1] = 0;
    // The largest value two bytes can hold; taken as a signed 16-bit number it would come back as
    // -1.
    edges.pulsesPerKm = 65535;
    for (const DeviceData& block : {recognisableBlock(), edges}) {
        const Bytes r = readReply(block);
        ASSERT_EQ(r.size(), 279u);
        EXPECT_EQ(r[0], 0x17);
        EXPECT_EQ(r[1], ReplyCode::SETTINGS_FOLLOW);
        EXPECT_EQ(std::accumulate(r.begin(), r.end(), 0u) % 256, 0u);
        Reply reply;
        std::copy(r.begin(), r.end(), reply.buffer.begin());
        // Copying fills the buffer only. The count is set by hand, as receiving would have done,
        // so the decoder is given a complete reply.
        reply.count = static_cast<std::int32_t>(r.size());
        // Starts from zero, so a field the decoder skips stays zero and differs from the block
        // wherever that holds something else.
        DeviceData decoded{};
        decodeReadReplyBlock(reply, decoded);
        EXPECT_TRUE(sameBlock(decoded, block));
    }
}

TEST(MeterModel, RecognisableBlockIsNamedInItsFirstLine)
{
    const DeviceData block = recognisableBlock();
    // This is the second line, at index 1. The length is given because the text sits in a fixed
    // 24-byte field and need not end in a zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.headerLines[1]), 12), "taxiprog-sim");
    EXPECT_EQ(block.headerLines[0][0], 0x88) << "И in code page 866";
    EXPECT_EQ(block.tariffs[8].ABON, 9400);
}

TEST(MeterModel, AnswersEachRequest)
{
    const AccessPassword right{7, 3};
    // No code means that the meter must stay silent, which is different from answering with a
    // refusal. The beeps tell a rejected password, which sounds one, from rejected data, which
    // sounds none.
    struct Case {
        const char* what;
        bool shiftOpen;
        Bytes request;
        std::optional<std::uint8_t> code;
        int beeps;
    };
    const Case cases[] = {
        {"read", false, frame(CommandCode::READ_SETTINGS, right), ReplyCode::SETTINGS_FOLLOW, 0},
        {"wrong value", false, frame(CommandCode::READ_SETTINGS, {8, 3}), ReplyCode::INVALID_DATA, 1},
        {"same value, other count", false, frame(CommandCode::READ_SETTINGS, {7, 1}), ReplyCode::INVALID_DATA, 1},
        {"substitute password", false, frame(CommandCode::READ_SETTINGS, SUBSTITUTE_PASSWORD), ReplyCode::INVALID_DATA,
         1},
        {"shift open, before the password", true, frame(CommandCode::READ_SETTINGS, {8, 3}), ReplyCode::SHIFT_OPEN, 0},
        {"shift open, a write", true, frame(0x62, right, Bytes(24, 'x')), ReplyCode::SHIFT_OPEN, 0},
        {"header line", false, frame(0x66, right, Bytes(24, 'x')), WRITE_ACCEPTED, 0},
        {"tariff 9", false, frame(0x25, right, Bytes(20, 1)), WRITE_ACCEPTED, 0},
        {"password", false, frame(CommandCode::SET_ADMIN_PASSWORD, right, {0, 0, 0, 1, 1}), WRITE_ACCEPTED, 0},
        {"29.02.24", false, frame(CommandCode::SET_DATE, right, {29, 2, 24}), ReplyCode::DATE_ACCEPTED, 0},
        {"29.02.23", false, frame(CommandCode::SET_DATE, right, {29, 2, 23}), ReplyCode::INVALID_DATA, 0},
        {"31.04", false, frame(CommandCode::SET_DATE, right, {31, 4, 9}), ReplyCode::INVALID_DATA, 0},
        {"day 0", false, frame(CommandCode::SET_DATE, right, {0, 1, 9}), ReplyCode::INVALID_DATA, 0},
        {"month 13", false, frame(CommandCode::SET_DATE, right, {1, 13, 9}), ReplyCode::INVALID_DATA, 0},
        {"year 100", false, frame(CommandCode::SET_DATE, right, {1, 1, 100}), ReplyCode::INVALID_DATA, 0},
        {"23:59", false, frame(CommandCode::SET_TIME, right, {23, 59}), ReplyCode::TIME_ACCEPTED, 0},
        {"24:00", false, frame(CommandCode::SET_TIME, right, {24, 0}), ReplyCode::INVALID_DATA, 0},
        {"12:60", false, frame(CommandCode::SET_TIME, right, {12, 60}), ReplyCode::INVALID_DATA, 0},
        // Silence for what the meter does not know, and no payload read past the frame's end.
        {"unknown command", false, frame(0x6A, right), std::nullopt, 0},
        {"a password request without its payload", false, frame(CommandCode::SET_ADMIN_PASSWORD, right), std::nullopt,
         0},
        {"a header line cut to a tariff's length", false, frame(0x62, right, Bytes(20, 'x')), std::nullopt, 0},
        {"too short for a frame", false, Bytes{8, 0x70, 0}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new state for each request, so the beeps counted belong to that request alone and a
        // password written in one case does not lock out the next.
        MeterState state;
        state.taximeterPassword = right;
        state.shiftOpen = c.shiftOpen;
        const std::optional<Bytes> answer = answerRequest(state, c.request);
        // Ends the test if an answer came where silence was due or the other way round, so the
        // expected code is read only when there is one.
        ASSERT_EQ(answer.has_value(), c.code.has_value());
        if (answer) {
            EXPECT_EQ((*answer)[1], *c.code);
            EXPECT_EQ(std::accumulate(answer->begin(), answer->end(), 0u) % 256, 0u);
            // Replies other than the settings are fixed and can be compared whole. The settings
            // reply carries the entire block, so here only its marker and sum are checked.
            if (*c.code != ReplyCode::SETTINGS_FOLLOW) {
                EXPECT_EQ(*answer, codeReply(*c.code));
            }
        }
        EXPECT_EQ(state.beeps, c.beeps);
    }
}

// The program's own senders write into the meter, and its read brings the same block back.
class MeterOverMemoryLine : public ::testing::Test, protected test::OwnRecords {
protected:
    void SetUp() override
    {
        // The model has to be attached before the port is opened and the first request sent, since
        // it is what answers on this line.
        test::answerWithModel(line, meter);
        serialLine = line.serialLine();
        ASSERT_TRUE(openPort(serialLine, 1));
    }
    // Gives the length of the reply: 279 for the settings, 3 for a bare code. The block is decoded
    // only when settings came, so after a refusal deviceData keeps what it held.
    int readBack()
    {
        sendRequest(serialLine, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword);
        const int n = collectReply(serialLine, reply);
        if (n > 0 && reply.buffer[1] == ReplyCode::SETTINGS_FOLLOW) decodeReadReply(reply, deviceData, documentState);
        return n;
    }
    SimulatedMeter meter;
    test::MemoryLine line;
};

TEST_F(MeterOverMemoryLine, WrittenBlockReadsBack)
{
    resetDeviceData(deviceData);
    // Runs from 255 down to 136, so all 120 bytes differ and a line or character put in the wrong
    // place is noticed.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 24; ++j) deviceData.headerLines[i][j] = static_cast<std::uint8_t>(255 - i * 24 - j);
    for (int t = 0; t < 9; ++t) deviceData.tariffs[t] = {t * 7, -t, 500 + t, INT32_MAX - t};
    deviceData.switchOnTimes[0] = 2230;
    deviceData.switchOnTimes[1] = 545;
    deviceData.pulsesPerKm = 1234;
    // Taken before the working block is reset, as it is the only record of what was sent.
    const DeviceData written = deviceData;
    for (int i = 0; i < 5; ++i) {
        sendHeaderLine(serialLine, deviceData, i, accessPassword);
        EXPECT_EQ(collectReply(serialLine, reply), 3);
        EXPECT_EQ(reply.buffer[1], WRITE_ACCEPTED);
    }
    // No frame of their own is sent for the switch-on times and the pulses. They reach the meter
    // inside the frames sent here, and the final comparison fails if they do not.
    for (int i = 0; i < 9; ++i) {
        sendTariff(serialLine, deviceData, i, accessPassword);
        EXPECT_EQ(collectReply(serialLine, reply), 3);
    }
    // Wipes the values just sent, so whatever matches afterwards can only have come from the
    // meter.
    resetDeviceData(deviceData);
    ASSERT_EQ(readBack(), 279);
    EXPECT_TRUE(sameBlock(deviceData, written));
}

TEST_F(MeterOverMemoryLine, NewTaximeterPasswordIsTheNextAccessPassword)
{
    newPassword = {42, 4};
    // The new password is sent under the old one, which is still valid for this request and stops
    // working with the next.
    sendNewPassword(serialLine, CommandCode::SET_TAXIMETER_PASSWORD, newPassword, accessPassword);
    ASSERT_EQ(collectReply(serialLine, reply), 3);
    ASSERT_EQ(readBack(), 3);
    EXPECT_EQ(reply.buffer[1], ReplyCode::INVALID_DATA) << "the old, empty password no longer opens it";
    accessPassword = {42, 4};
    EXPECT_EQ(readBack(), 279);
    // One beep, from the read with the old password. Neither the change itself nor the read with
    // the new password adds another.
    EXPECT_EQ(meter.state.beeps, 1);
}

TEST_F(MeterOverMemoryLine, DateAndTimeSetTheClock)
{
    clockSetting = {};
    clockSetting.wDay = 5;
    clockSetting.wMonth = 3;
    // The year is given as the meter takes it, 9 and not 2009; the meter refuses a year of 100.
    clockSetting.wYear = 9;
    clockSetting.wHour = 22;
    clockSetting.wMinute = 30;
    // Date and time go out as two frames drawn from the same setting, each with its own
    // acknowledgement, which must be collected before the next is sent.
    sendDate(serialLine, clockSetting, accessPassword);
    ASSERT_EQ(collectReply(serialLine, reply), 3);
    EXPECT_EQ(reply.buffer[1], ReplyCode::DATE_ACCEPTED);
    sendTime(serialLine, clockSetting, accessPassword);
    ASSERT_EQ(collectReply(serialLine, reply), 3);
    EXPECT_EQ(reply.buffer[1], ReplyCode::TIME_ACCEPTED);
    const MeterClock& c = meter.state.clock;
    // Both sides are turned into lists of int, so one comparison covers the five fields and a
    // failure prints them all.
    EXPECT_EQ((std::vector<int>{c.day, c.month, c.year, c.hour, c.minute}), (std::vector<int>{5, 3, 9, 22, 30}));
}

}  // namespace
}  // namespace taxi::sim
