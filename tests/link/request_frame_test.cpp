// Request frames byte for byte, and the rules by which a collection is judged a reply.
#include "link/request_frame.h"

#include <gtest/gtest.h>

#include <numeric>

#include "link/transfer_layouts.h"
#include "tests/support/memory_line.h"

namespace taxi {
namespace {

using test::Bytes;
using test::MemoryLine;

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openPort(serial, 1));
        line.forgetHistory();
    }
    MemoryLine line;
    SerialLine serial = line.serialLine();
    AccessPassword accessPassword;
    AccessPassword newPassword;
    Reply reply;
};

// The start value 0u makes the sum run in unsigned instead of wrapping at a byte. A frame that
// includes its own checksum gives 0.
unsigned sumOf(const Bytes& bytes) { return std::accumulate(bytes.begin(), bytes.end(), 0u) % 256; }

TEST(FrameChecksum, IsTheTwosComplementOfTheByteSum)
{
    // The low byte of the sum is 0xF3, and 0x100 - 0xF3 = 0x0D.
    const std::uint8_t sums0x1F3[] = {0xFF, 0xF4};  // 0x1F3
    EXPECT_EQ(frameChecksum(sums0x1F3, 2), 0x0D);
    // Four times 0x80 is 0x200, whose low byte is 0. The checksum is then 0 too, not 0x100.
    const std::uint8_t sums0x200[] = {0x80, 0x80, 0x80, 0x80};
    EXPECT_EQ(frameChecksum(sums0x200, 4), 0x00);
    // A null pointer is allowed as long as the length is 0.
    EXPECT_EQ(frameChecksum(nullptr, 0), 0x00);
}

// Whole frames written out by hand, each byte worked out from the frame rules.
TEST_F(FrameTest, FramesAreByteExact)
{
    struct Case {
        const char* what;
        AccessPassword access;
        AccessPassword fresh;  // newPassword
        std::function<void()> send;
        Bytes expected;
    };
    const Case cases[] = {
        {"read, empty password",
         {0, 0},
         {},
         [this] { sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword); },
         {0x08, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88}},
        {"read, 007 counts its zeros",
         {7, 3},
         {},
         [this] { sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword); },
         {0x08, 0x70, 0x00, 0x00, 0x00, 0x07, 0x03, 0x7E}},
        {"read, 7 typed alone",
         {7, 1},
         {},
         [this] { sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword); },
         {0x08, 0x70, 0x00, 0x00, 0x00, 0x07, 0x01, 0x80}},
        {"read, 999999",
         {999999, 6},
         {},
         [this] { sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword); },
         {0x08, 0x70, 0x00, 0x0F, 0x42, 0x3F, 0x06, 0xF2}},
        {"read, sum a multiple of 256",
         {133, 3},
         {},
         [this] { sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword); },
         {0x08, 0x70, 0x00, 0x00, 0x00, 0x85, 0x03, 0x00}},
        {"substitute, whatever was typed",
         {999999, 6},
         {},
         [this] { sendWithSubstitutePassword(serial, CommandCode::READ_SETTINGS); },
         {0x08, 0x70, 0x00, 0x00, 0x03, 0x4F, 0x01, 0x35}},
        {"time 22:30",
         {7, 1},
         {},
         [this] {
             const std::uint8_t p[] = {22, 30};
             sendRequest(serial, CommandCode::SET_TIME, 10, p, accessPassword);
         },
         {0x0A, 0x93, 0x00, 0x00, 0x00, 0x07, 0x01, 0x16, 0x1E, 0x27}},
        {"date 5.3.09",
         {0, 0},
         {},
         [this] {
             const std::uint8_t p[] = {5, 3, 9};
             sendRequest(serial, CommandCode::SET_DATE, 11, p, accessPassword);
         },
         {0x0B, 0x94, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x03, 0x09, 0x50}},
        {"admin password 123456",
         {999999, 6},
         {123456, 6},
         [this] { sendNewPassword(serial, CommandCode::SET_ADMIN_PASSWORD, newPassword, accessPassword); },
         {0x0D, 0x98, 0x00, 0x0F, 0x42, 0x3F, 0x06, 0x00, 0x01, 0xE2, 0x40, 0x06, 0x9C}},
        {"shift password left empty",
         {0, 0},
         {0, 0},
         [this] { sendNewPassword(serial, CommandCode::SET_SHIFT_PASSWORD, newPassword, accessPassword); },
         {0x0D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x57}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        line.forgetHistory();
        accessPassword = c.access;
        newPassword = c.fresh;
        c.send();
        ASSERT_EQ(line.writes.size(), 1u);
        EXPECT_EQ(line.writes[0].bytes, c.expected);
        EXPECT_EQ(line.events, (std::vector<std::string>{"clear", "write " + std::to_string(c.expected.size())}));
        EXPECT_EQ(accessPassword.value, c.access.value) << "sending never changes the typed password";
        EXPECT_EQ(accessPassword.digitCount, c.access.digitCount);
    }
}

// Every command of the table, for passwords that differ in value and in count: the frame
// is as long as its command says, carries the password big-endian and sums to 0.
TEST_F(FrameTest, EveryCommandCarriesPasswordPayloadAndChecksum)
{
    struct Command {
        std::uint8_t code;
        std::uint8_t length;
    };
    const Command commands[] = {
        {0x70, 8},  {0x62, 32}, {0x63, 32}, {0x64, 32}, {0x65, 32}, {0x66, 32}, {0x67, 28},
        {0x68, 28}, {0x69, 28}, {0x20, 28}, {0x21, 28}, {0x22, 28}, {0x23, 28}, {0x24, 28},
        {0x25, 28}, {0x93, 10}, {0x94, 11}, {0x98, 13}, {0x99, 13}, {0x9C, 13},
    };
    const AccessPassword passwords[] = {{0, 0}, {0, 6}, {42, 4}, {999999, 6}, {0x01020304, 6}};
    std::uint8_t payload[24];
    for (int i = 0; i < 24; ++i) payload[i] = static_cast<std::uint8_t>(0xFF - i * 11);
    for (const AccessPassword& password : passwords) {
        for (const Command& command : commands) {
            SCOPED_TRACE(::testing::Message() << "command " << int{command.code} << ", password " << password.value
                                              << "/" << int{password.digitCount});
            line.forgetHistory();
            accessPassword = password;
            sendRequest(serial, command.code, command.length, payload, accessPassword);
            ASSERT_EQ(line.writes.size(), 1u);
            const Bytes& f = line.writes[0].bytes;
            ASSERT_EQ(f.size(), command.length);
            EXPECT_EQ(f[0], command.length);
            EXPECT_EQ(f[1], command.code);
            EXPECT_EQ((std::uint32_t{f[2]} << 24) | (f[3] << 16) | (f[4] << 8) | f[5], password.value);
            EXPECT_EQ(f[6], password.digitCount);
            EXPECT_TRUE(std::equal(f.begin() + 7, f.end() - 1, payload));
            EXPECT_EQ(sumOf(f), 0u);
        }
    }
}

TEST_F(FrameTest, NothingIsWrittenWhenNoPortIsOpen)
{
    closePort(serial);
    line.forgetHistory();
    sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword);
    EXPECT_TRUE(line.writes.empty());
    EXPECT_EQ(collectReply(serial, reply), 0);
}

// The collection rules: what the far end sends, and what the collection makes of it.
TEST_F(FrameTest, CollectionJudgesWhatArrived)
{
    struct Case {
        const char* what;
        std::vector<MemoryLine::Piece> pieces;
        int result;
        int count;
        ReplyFault fault;
    };
    const Bytes good = test::replyWithCode(ReplyCode::SETTINGS_FOLLOW);  // 03 71 8C
    Bytes goodAndNoise = good;
    goodAndNoise.push_back(0x01);
    using enum ReplyFault;
    const Case cases[] = {
        {"nothing arrived", {}, 0, 0, SILENCE},
        {"a reply", {{good, 0}}, 3, 3, NONE},
        // Line noise that adds up to 0 is still no reply: a reply has a length, a code and a checksum.
        {"a single zero byte", {{{0x00}, 0}}, 0, 1, TOO_SHORT},
        {"01 FF", {{{0x01, 0xFF}, 0}}, 0, 2, TOO_SHORT},
        {"the marker 0x54 with a good checksum", {{test::replyWithCode(0x54), 0}}, 0, 3, NOT_A_REPLY},
        {"a damaged checksum", {{{0x03, 0x71, 0x8D}, 0}}, 0, 3, BAD_CHECKSUM},
        {"any length byte", {{test::withChecksum({0xEE, 0x71}), 0}}, 3, 3, NONE},
        {"two replies back to back", {{good, 0}, {test::replyWithCode(ReplyCode::SHIFT_OPEN), 0}}, 6, 6, NONE},
        {"a reply and then noise", {{goodAndNoise, 0}}, 0, 4, BAD_CHECKSUM},
        {"split by 20 ms: still one reply", {{{0x03}, 0}, {{0x71, 0x8C}, 20}}, 3, 3, NONE},
        {"split by 25 ms: still one reply", {{{0x03}, 0}, {{0x71, 0x8C}, 25}}, 3, 3, NONE},
        {"split by 26 ms: the first piece alone", {{{0x03}, 0}, {{0x71, 0x8C}, 26}}, 0, 1, TOO_SHORT},
        {"a good reply, then a late piece", {{good, 0}, {{0x42}, 40}}, 3, 3, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearPort(serial);
        line.queuePieces(c.pieces);
        const Collection collection = gatherReply(serial, reply);
        EXPECT_EQ(collection.accepted, c.result);
        EXPECT_EQ(collection.fault, c.fault);
        EXPECT_EQ(reply.count, c.count);
        EXPECT_FALSE(collection.failedRead.failed);
    }
}

// A read the system fails ends the collection with what came before it, and is handed on.
TEST_F(FrameTest, CollectionEndsAtAFailedRead)
{
    line.goneAtWrite = 0;
    line.goneAfterTheWrite = true;
    line.meter = [](const Bytes&) { return test::replyWithCode(ReplyCode::SETTINGS_FOLLOW); };
    EXPECT_FALSE(sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword).failed);
    const Collection collection = gatherReply(serial, reply);
    EXPECT_EQ(collection.accepted, 0);
    EXPECT_TRUE(collection.failedRead.deviceGone);
    EXPECT_EQ(collection.failedRead.reason, "Input/output error");
    EXPECT_TRUE(line.pauses.empty()) << "no pause after a failed read";
}

TEST_F(FrameTest, CollectionPausesAfterEveryReadThatFoundBytes)
{
    line.queuePieces({{{0x05, 0x71}, 0}, {{0x00, 0x00}, 10}, {{0x8A}, 25}});
    EXPECT_EQ(collectReply(serial, reply), 5);
    // Three pieces read, each followed by a pause, then one empty read ends it.
    EXPECT_EQ(line.pauses, (std::vector<int>{25, 25, 25}));

    line.forgetHistory();
    EXPECT_EQ(collectReply(serial, reply), 0);
    EXPECT_TRUE(line.pauses.empty()) << "nothing arrived: no pause at all";
}

// Bytes in pieces of chunk bytes, each arriving gapMs after the one before was read.
std::vector<MemoryLine::Piece> arriving(const Bytes& bytes, std::size_t chunk, int gapMs)
{
    std::vector<MemoryLine::Piece> pieces;
    // chunk must be above 0, or the loop would never advance.
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        // The last piece may be shorter: 279 bytes in chunks of 48 give five full pieces and one
        // of 39.
        const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + chunk));
        pieces.push_back({Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), end), at == 0 ? 0 : gapMs});
    }
    return pieces;
}

// A trickle whose every gap stays within the pause ends after 1 s of reading, judged on what
// came so far; replies that end sooner, a real meter's included, are untouched. The second
// is measured on the line's clock, or by the collection's own pauses where the backend has none.
TEST_F(FrameTest, CollectionReadsForOneSecondAtMost)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t chunk;
        int gapMs;
        int result;
        int count;
        long long readingMs;
    };
    const Bytes trickle = test::withChecksum(Bytes(99, 0x11));
    const Bytes spread = test::withChecksum(Bytes(38, 0x11));
    const Bytes readReply = test::withChecksum(Bytes(278, 0x71));
    const Case cases[] = {
        {.what = "a byte every 24 ms",
         .bytes = trickle,
         .chunk = 1,
         .gapMs = 24,
         .result = 0,
         .count = 40,
         .readingMs = 1000},
        {.what = "a byte every 25 ms",
         .bytes = trickle,
         .chunk = 1,
         .gapMs = 25,
         .result = 0,
         .count = 40,
         .readingMs = 1000},
        {.what = "a reply spread over 975 ms: whole",
         .bytes = spread,
         .chunk = 1,
         .gapMs = 25,
         .result = 39,
         .count = 39,
         .readingMs = 975},
        {.what = "a read reply at line speed",
         .bytes = readReply,
         .chunk = 48,
         .gapMs = 25,
         .result = 279,
         .count = 279,
         .readingMs = 150},
    };
    for (const bool lineClock : {true, false}) {
        SerialBackend backend = line.backend();
        if (!lineClock) backend.clockMs = nullptr;
        closePort(serial);  // the open device belongs to the backend being replaced
        serial.backend = backend;
        ASSERT_TRUE(openPort(serial, 1));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (lineClock ? " (line clock)" : " (no clock)"));
            clearPort(serial);
            line.queuePieces(arriving(c.bytes, c.chunk, c.gapMs));
            const long long before = line.clockMs;
            const Collection collection = gatherReply(serial, reply);
            EXPECT_EQ(collection.accepted, c.result);
            // Cut by the second, not by a quiet line: told as bytes that did not stop.
            EXPECT_EQ(collection.fault, c.result ? ReplyFault::NONE : ReplyFault::ENDLESS);
            EXPECT_EQ(reply.count, c.count);
            EXPECT_EQ(line.clockMs - before, c.readingMs);
        }
    }
}

TEST_F(FrameTest, EndlessStreamIsCutAtTheBufferSize)
{
    struct Case {
        Bytes pattern;
        int result;
        ReplyFault fault;
    };
    const Case cases[] = {{{0x01, 0xFF}, 1000, ReplyFault::NONE},
                          {{0x01}, 0, ReplyFault::ENDLESS},
                          {{0x00, 0x54}, 0, ReplyFault::NOT_A_REPLY}};
    for (const Case& c : cases) {
        line.streamForever(c.pattern);
        const Collection collection = gatherReply(serial, reply);
        EXPECT_EQ(collection.accepted, c.result);
        EXPECT_EQ(collection.fault, c.fault);
        EXPECT_EQ(reply.count, 1000);
        clearPort(serial);
    }
}

// Positions beyond count never carry bytes of an older reply into the next decode.
TEST_F(FrameTest, CollectionClearsTheWholeBuffer)
{
    reply.buffer.fill(0xAA);
    reply.count = 1000;
    EXPECT_EQ(collectReply(serial, reply), 0);
    EXPECT_EQ(reply.count, 0);
    EXPECT_TRUE(std::all_of(reply.buffer.begin(), reply.buffer.end(), [](std::uint8_t b) { return b == 0; }));

    reply.buffer.fill(0xAA);
    line.queue(test::replyWithCode(ReplyCode::SETTINGS_FOLLOW));
    EXPECT_EQ(collectReply(serial, reply), 3);
    EXPECT_EQ(reply.buffer[1], ReplyCode::SETTINGS_FOLLOW);
    EXPECT_TRUE(std::all_of(reply.buffer.begin() + 3, reply.buffer.end(), [](std::uint8_t b) { return b == 0; }));
}

// A send discards whatever arrived before it: a late answer is never taken for the next reply.
TEST_F(FrameTest, SendDiscardsEarlierInput)
{
    line.queue(test::replyWithCode(ReplyCode::SETTINGS_FOLLOW));
    sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword);
    EXPECT_EQ(collectReply(serial, reply), 0);
}

TEST_F(FrameTest, ScriptedMeterAnswersEachWrite)
{
    line.meter = [](const Bytes& frame) {
        return frame[1] == CommandCode::READ_SETTINGS ? test::replyWithCode(ReplyCode::SETTINGS_FOLLOW) : Bytes{};
    };
    sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword);
    EXPECT_EQ(collectReply(serial, reply), 3);
    sendRequest(serial, CommandCode::SET_TIME, 10, std::array<std::uint8_t, 2>{}.data(), accessPassword);
    EXPECT_EQ(collectReply(serial, reply), 0);
    EXPECT_EQ(line.writesOf(CommandCode::READ_SETTINGS).size(), 1u);
    EXPECT_EQ(line.writes[1].index, 1);
}

}  // namespace
}  // namespace taxi
