// The line trace in a line's backend: what a read writes to the trace file, with the password
// values masked, and that a trace file which cannot be written never disturbs the line.
#include "link/line_trace.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "link/open_failures.h"
#include "link/request_frame.h"
#include "link/serial_port.h"
#include "link/transfer_layouts.h"
#include "tests/support/memory_line.h"
#include "tests/support/working_folder.h"

namespace taxi {
namespace {

using test::Bytes;

constexpr long long START_MS = 1797920280000;  // 2026-12-22T06:18:00.000Z

class LineTraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The meter's answer comes in two runs, the second 20 ms after the first.
        line.meter = [this](const Bytes&) {
            line.queuePieces({{{0x05, 0x71}, 0}, {{0x00, 0xFF, 0x8B}, 20}});
            return Bytes{};
        };
    }
    void traceInto(const std::string& utf8Path)
    {
        serial.backend =
            tracedBackend(line.backend(), {test::fsPath(utf8Path), [this] { return START_MS + line.clockMs; }});
    }

    // The line as it is without a trace; the trace's file is let go.
    void traceOff() { serial.backend = line.backend(); }

    // One exchange as the engine makes it: open, send, collect, close.
    int exchange(const std::function<void()>& send)
    {
        if (!openPort(serial, 1)) return -1;
        send();
        const int count = collectReply(serial, reply);
        closePort(serial);
        return count;
    }

    test::WorkingFolder folder;
    test::MemoryLine line;
    SerialLine serial = line.serialLine();
    Reply reply;
    std::string trace = folder.file("trace файл.txt");
};

TEST_F(LineTraceTest, ReadIsTracedInHexWithStampsAndThePasswordsMasked)
{
    const AccessPassword access{123456, 6};
    const struct {
        const char* name;
        std::function<void()> send;
        const char* sent;
    } cases[] = {
        {.name = "no password",
         .send =
             [this] {
                 sendRequest(serial, READ_SETTINGS, 8, nullptr, {0, 0});
             },
         .sent = "08 70 ** ** ** ** 00 **"},
        {.name = "six digits",
         .send = [&] { sendRequest(serial, READ_SETTINGS, 8, nullptr, access); },
         .sent = "08 70 ** ** ** ** 06 **"},
        {.name = "leading zeros",
         .send =
             [this] {
                 sendRequest(serial, READ_SETTINGS, 8, nullptr, {7, 3});
             },
         .sent = "08 70 ** ** ** ** 03 **"},
        {.name = "largest",
         .send =
             [this] {
                 sendRequest(serial, READ_SETTINGS, 8, nullptr, {999999, 6});
             },
         .sent = "08 70 ** ** ** ** 06 **"},
        {.name = "substitute",
         .send = [this] { sendWithSubstitutePassword(serial, READ_SETTINGS); },
         .sent = "08 70 ** ** ** ** 01 **"},
        {.name = "new password, both masked",
         .send =
             [&] {
                 sendNewPassword(serial, SET_ADMIN_PASSWORD, {654321, 6}, access);
             },
         .sent = "0D 98 ** ** ** ** 06 ** ** ** ** 06 **"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        traceOff();  // the file of the case before is let go before it is emptied
        test::writeBytes(trace, "");
        line.clockMs = 0;
        traceInto(trace);
        EXPECT_EQ(exchange(c.send), 5);
        EXPECT_EQ(test::readBytes(trace), "2026-12-22T06:18:00.000Z open " + line.devices[0] +
                                              "\n"
                                              "2026-12-22T06:18:00.000Z sent " +
                                              c.sent +
                                              "\n"
                                              "2026-12-22T06:18:00.000Z received 05 71\n"
                                              "2026-12-22T06:18:00.025Z received 00 FF 8B\n"
                                              "2026-12-22T06:18:00.050Z close\n");
    }
}

// What the line did, not what the program meant it to do: a frame the system refused is never
// "sent", a failed read is noted with its reason, and a late answer that the clearing before a
// send throws away is kept in view.
TEST(LineTrace, RefusedFramesFailedReadsAndDiscardedBytesAreTracedAsSuch)
{
    const std::string at = "2026-12-22T06:18:00.000Z ";
    const std::string sent = at + "sent 08 70 ** ** ** ** 00 **\n";
    const std::string ioError = "Input/output error";
    const struct {
        const char* name;
        std::function<void(test::MemoryLine&)> line;
        std::string traced;  // between the open and the close
    } cases[] = {
        {"a late answer thrown away", [](test::MemoryLine& l) { l.queue(test::replyWithCode(0x91)); },
         at + "discarded 03 91 6C\n" + sent + at + "received 03 71 8C\n"},
        {"a frame the system did not take", [](test::MemoryLine& l) { l.refusedWrites = {0}; },
         at + "send-failed 08 70 ** ** ** ** 00 **: записано 0 байт из 8\n"},
        {"the device gone at the write", [](test::MemoryLine& l) { l.goneAtWrite = 0; },
         at + "send-failed 08 70 ** ** ** ** 00 **: " + ioError + "\n" + at + "read-failed " + ioError + "\n"},
        {"the device gone after the write",
         [](test::MemoryLine& l) {
             l.goneAtWrite = 0;
             l.goneAfterTheWrite = true;
         },
         sent + at + "read-failed " + ioError + "\n"},
    };
    test::WorkingFolder folder;
    const std::string trace = folder.file("trace.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemoryLine line;
        line.meter = [](const Bytes&) { return test::replyWithCode(ReplyCode::SETTINGS_FOLLOW); };
        test::writeBytes(trace, "");
        SerialLine serial{tracedBackend(line.backend(), {test::fsPath(trace), [] { return START_MS; }}), {}, {}};
        ASSERT_TRUE(openPort(serial, 1));
        c.line(line);
        sendRequest(serial, READ_SETTINGS, 8, nullptr, {});
        Reply reply;
        collectReply(serial, reply);
        closePort(serial);
        serial.backend = {};
        EXPECT_EQ(test::readBytes(trace), at + "open " + line.devices[0] + "\n" + c.traced + at + "close\n");
    }
}

TEST_F(LineTraceTest, RefusedOpenIsTracedWithItsReasonAndNothingAfterTheTraceEnds)
{
    line.busyDevices = {line.devices[1]};
    traceInto(trace);
    std::string failure;
    EXPECT_FALSE(openPort(serial, 2, failure));
    EXPECT_EQ(failure, DEVICE_IN_USE);
    traceOff();
    EXPECT_EQ(exchange([this] { sendRequest(serial, READ_SETTINGS, 8, nullptr, {}); }), 5);
    EXPECT_EQ(test::readBytes(trace),
              "2026-12-22T06:18:00.000Z open-failed " + line.devices[1] + ": " + DEVICE_IN_USE + "\n");
}

TEST_F(LineTraceTest, UnwritableTraceLeavesTheExchangeAloneAndIsTriedAgainAtTheNextOpen)
{
    const std::string inMissingFolder = folder.file("later/trace.txt");
    traceInto(inMissingFolder);
    EXPECT_EQ(exchange([this] { sendRequest(serial, READ_SETTINGS, 8, nullptr, {}); }), 5);
    EXPECT_EQ(line.writes.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(test::fsPath(inMissingFolder)));

    std::filesystem::create_directory(test::fsPath(folder.file("later")));
    EXPECT_EQ(exchange([this] { sendRequest(serial, READ_SETTINGS, 8, nullptr, {}); }), 5);
    EXPECT_NE(test::readBytes(inMissingFolder).find(" sent 08 70 ** ** ** ** 00 **\n"), std::string::npos);
}

TEST(LineTraceText, StampsAndFramesShorterThanTheirPasswordField)
{
    EXPECT_EQ(traceStamp(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(traceStamp(951868799999), "2000-02-29T23:59:59.999Z");
    EXPECT_EQ(traceStamp(START_MS + 61001), "2026-12-22T06:19:01.001Z");
    // Bytes 2 to 5 are the password. At length 4 only two of them are there to mask; at 7 the last
    // byte is the digit count, which must stay visible and not be taken for a checksum.
    const std::uint8_t cut[] = {0x08, 0x70, 0x12, 0x34, 0x56, 0x78, 0x06};
    EXPECT_EQ(maskedFrameText(cut, 7), "08 70 ** ** ** ** 06") << "no checksum in a frame cut before it";
    EXPECT_EQ(maskedFrameText(cut, 4), "08 70 ** **");
    EXPECT_EQ(maskedFrameText(cut, 1), "08");
    EXPECT_EQ(maskedFrameText(cut, 0), "");
}

// A write keeps its payload in view; only the password and the checksum, which would give
// away the password's byte sum, are masked.
TEST(LineTraceText, WriteFrameKeepsItsPayloadAndHidesItsChecksum)
{
    // Three payload bytes make the frame 2 + 5 + 3 + 1 = 11 long, the 0B at its head, and they
    // follow the password field unmasked.
    const std::uint8_t date[] = {5, 3, 9};
    const RequestFrame frame = buildRequestFrame(SET_DATE, 11, date, {123456, 6});
    EXPECT_EQ(maskedFrameText(frame.bytes.data(), frame.length), "0B 94 ** ** ** ** 06 05 03 09 **");
}

}  // namespace
}  // namespace taxi
