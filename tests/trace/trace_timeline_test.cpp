// A line trace read back and told as a timeline: every line the trace writes is read as its
// event, anything else is passed over by number, and the timeline names each request and reply,
// decodes what a request carries, says each miss and how each exchange ended, as the engine does.
#include "trace/trace_timeline.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "data/data_list.h"
#include "data/device_data.h"
#include "link/command_texts.h"
#include "link/line_trace.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"
#include "tests/support/fixtures.h"

namespace taxi {
namespace {

// Every stamp a test writes is this plus an offset, while the timeline's atMs counts from the
// trace's first event; an open at offset 0 is therefore expected as "0 порт открыт".
constexpr long long START_MS = 1797920280000;  // 2026-12-22T06:18:00.000Z
// The password's value and its digit count. The timeline is expected to show the count alone, so a
// test that passes {7, 3} instead looks for "3 цифры".
const AccessPassword ACCESS{123456, 6};

// Takes the frame without its checksum, though the length in its first byte must already count it:
// {3, 0x97} becomes the three bytes 03 97 66. The whole replies spelled out in these tests, such
// as 03 9C 61, add up to 0x100, which is a quick way to check one written by hand.
std::vector<std::uint8_t> withChecksum(std::vector<std::uint8_t> bytes)
{
    bytes.push_back(frameChecksum(bytes.data(), bytes.size()));
    return bytes;
}

// The same code means different things after different requests: 0x91 is an acceptance after a
// header line or a tariff, and an unexpected code after a date.
const std::vector<std::uint8_t> WRITE_ACK = withChecksum({3, 0x91});

// A trace as the program writes it, built line by line with the program's own frames. Unless a
// line is given its moment, each request's answer or miss comes after every exchange's wait.
class TraceText {
public:
    // Sets the offset from START_MS for the lines that follow; it does not add to it. It may go
    // back, which the test of event order relies on, and it overrides the wait that sent() has
    // just added.
    TraceText& at(long long ms)
    {
        ms_ = ms;
        return *this;
    }
    TraceText& open(const std::string& device = "/dev/ttyUSB0") { return line("open " + device); }
    TraceText& refused(const std::string& reason) { return line("open-failed /dev/ttyUSB1: " + reason); }
    TraceText& close() { return line("close"); }
    // Builds a real frame, writes it masked at the current moment, and then moves the clock on by
    // 1200 ms. A request sent at 0 thus has its reply, or the next request, at 1200 unless at()
    // says otherwise. To cancel a request while its answer is awaited, a test must call at() with
    // an earlier moment after sent().
    TraceText& sent(std::uint8_t command, const std::vector<std::uint8_t>& payload = {},
                    const AccessPassword& password = ACCESS)
    {
        // The length handed over covers the header and the payload, so it follows the payload by
        // itself: two payload bytes make a frame of 10 bytes in all, an empty payload one of 8.
        const RequestFrame f = buildRequestFrame(
            command, static_cast<std::uint8_t>(FRAME_HEADER_LENGTH + payload.size()), payload.data(), password);
        // The password bytes and the checksum are masked here, as in the program's trace, so a
        // test can expect no more of the access password than its digit count.
        line("sent " + maskedFrameText(f.bytes.data(), f.length));
        ms_ += AFTER_ANY_WAIT_MS;
        return *this;
    }
    // Leaves the clock where it is. Two runs of one reply need an at() between them to have a gap
    // the timeline can tell.
    TraceText& received(const std::vector<std::uint8_t>& bytes)
    {
        return line("received " + hexText(bytes.data(), bytes.size()));
    }
    TraceText& raw(const std::string& text)
    {
        text_ += text + "\n";
        return *this;
    }
    const std::string& text() const { return text_; }

    // Public so that tests can write the events that have no helper of their own, such as
    // "read-failed", "send-failed" and "discarded", with a proper stamp.
    TraceText& line(const std::string& what) { return raw(traceStamp(START_MS + ms_) + " " + what); }

private:
    static constexpr long long AFTER_ANY_WAIT_MS = 1200;
    std::string text_;
    long long ms_ = 0;
};

// Requires that no line was passed over, so that a mistake in a test's trace shows up as such and
// not as a puzzling difference in the timeline. The tests of skipped lines call the reader
// directly for that reason.
Timeline timelineOf(const TraceText& trace)
{
    const TraceReading reading = readTrace(trace.text());
    EXPECT_TRUE(reading.skippedLines.empty());
    return traceTimeline(reading.events);
}

// One "operation: text" for each ending, in the summary's order. The verdict of a read held
// against the write before it counts as an ending too, so a write and its read-back give three.
std::vector<std::string> endingsOf(const Timeline& t)
{
    std::vector<std::string> texts;
    for (const TracedEnding& e : t.summary.endings) texts.push_back(e.operation + ": " + e.text);
    return texts;
}

// The block the read reply fixture carries.
DeviceData fixtureBlock()
{
    const std::vector<std::uint8_t> bytes = test::readReplyFixture();
    Reply reply;
    // The copy is not bounded by the buffer's size: the buffer must hold the whole fixture, 279
    // bytes, and count must be set as well, since the buffer alone does not say how much of it is
    // the reply.
    std::copy(bytes.begin(), bytes.end(), reply.buffer.begin());
    reply.count = static_cast<std::int32_t>(bytes.size());
    DeviceData block{};
    decodeReadReplyBlock(reply, block);
    return block;
}

// A whole write of the block, every request acknowledged; tariff 5 is missed once first.
void writeOf(TraceText& t, const DeviceData& block)
{
    // Header lines go first and tariffs after them, each one acknowledged before the next is sent.
    // The timeline gathers all these requests into one write, against which a later read is
    // compared.
    for (int i = 0; i < HEADER_LINE_COUNT; ++i)
        t.sent(headerLineCommand(i),
               std::vector<std::uint8_t>(block.headerLines[i], block.headerLines[i] + HEADER_LINE_LENGTH))
            .received(WRITE_ACK);
    for (int i = 0; i < TARIFF_COUNT; ++i) {
        // The whole block is passed because a tariff's request carries more than its prices: the
        // pulses per km go with it, and for tariff 1 its switch-on time.
        const std::array<std::uint8_t, 20> payload = tariffPayload(block, i);
        const std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
        t.sent(tariffCommand(i), bytes);
        // The first sending of tariff 5 is followed by no reply, so the repeat makes it a miss;
        // the repeat is then acknowledged. One miss must not keep the write from ending well.
        if (i == 4) t.sent(tariffCommand(i), bytes);
        t.received(WRITE_ACK);
    }
}

std::vector<TimelineKind> kindsOf(const Timeline& t)
{
    std::vector<TimelineKind> kinds;
    for (const TimelineEvent& e : t.events) kinds.push_back(e.kind);
    return kinds;
}

// Drains the reader to its end. The skipped lines are to be asked for after this, when the whole
// trace has gone through.
std::vector<TraceEvent> eventsOf(TraceReader& reader)
{
    std::vector<TraceEvent> events;
    while (std::optional<TraceEvent> e = reader.next()) events.push_back(std::move(*e));
    return events;
}

TEST(TraceReading, EveryLineTheTraceWritesAndNothingElse)
{
    const std::string stamp = traceStamp(START_MS + 1234);
    const std::string text = "\xEF\xBB\xBF" + stamp + " open /dev/serial/by-id/usb-FTDI if00\r\n" +  // 1
                             stamp + " open-failed COM7: занят другой программой\n" +                // 2
                             stamp + " sent 08 70 ** ** ** ** 06 **\n" +                             // 3
                             stamp + " received 03 9c 61\n" +                                        // 4
                             stamp + " close\n" +                                                    // 5
                             "\n" +                                                                  // 6
                             stamp + " received 03 ** 61\n" +              // 7: nothing received is masked
                             stamp + " sent 08 70 12\n" +                  // 8: fine, a cut frame
                             stamp + " sent 0870\n" +                      // 9
                             "2026-02-30T06:18:00.000Z close\n" +          // 10: no such day
                             stamp + " closed\n" +                         // 11
                             "     0.123 in  08 70 00 00 00 00 00 88\n" +  // 12: the simulator's log
                             stamp + " open \n" +                          // 13: no device
                             stamp + " send-failed 08 70 ** ** ** ** 06 **: Устройство отключено\r" +  // 14
                             stamp + " read-failed Ошибка ввода-вывода\r" +                            // 15
                             stamp + " discarded 03 97 66\r\n" +                                       // 16
                             stamp + " discarded 03 ** 66\n" +                                         // 17
                             stamp + " sent " + std::string(LONGEST_TRACE_LINE, '0') + "\n" +          // 18: too long
                             stamp + " sent 08 70 ";                                                   // 19: cut
    const TraceReading reading = readTrace(text);
    // Ten lines passed over and nine events make up the 19 lines. A mask is read in a sent line
    // (3) but not in a received or discarded one (7, 17), and the last line is dropped because it
    // breaks off within its bytes.
    EXPECT_EQ(reading.skippedLines, (std::vector<int>{6, 7, 9, 10, 11, 12, 13, 17, 18, 19}));
    ASSERT_EQ(reading.events.size(), 9u);
    const TraceEvent& opened = reading.events[0];
    EXPECT_EQ(opened.kind, TraceEventKind::OPEN);
    // The device is all the text up to the line's end, so the space in its path is kept while the
    // CR of the CRLF is not.
    EXPECT_EQ(opened.device, "/dev/serial/by-id/usb-FTDI if00");
    EXPECT_EQ(opened.stampMs, START_MS + 1234);
    EXPECT_EQ(opened.line, 1);
    EXPECT_EQ(reading.events[1].kind, TraceEventKind::OPEN_FAILED);
    // A failed opening is split at the colon: the device stands before it and the system's reason
    // after it.
    EXPECT_EQ(reading.events[1].device, "COM7");
    EXPECT_EQ(reading.events[1].reason, "занят другой программой");
    EXPECT_EQ(traceBytesText(reading.events[2].bytes), "08 70 ** ** ** ** 06 **");
    EXPECT_EQ(reading.events[3].bytes, (std::vector<TraceByte>{{0x03, false}, {0x9C, false}, {0x61, false}}));
    EXPECT_EQ(reading.events[4].kind, TraceEventKind::CLOSE);
    EXPECT_EQ(reading.events[5].line, 8);
    EXPECT_EQ(reading.events[6].kind, TraceEventKind::SEND_FAILED);
    EXPECT_EQ(traceBytesText(reading.events[6].bytes), "08 70 ** ** ** ** 06 **");
    EXPECT_EQ(reading.events[6].reason, "Устройство отключено");
    EXPECT_EQ(reading.events[7].kind, TraceEventKind::READ_FAILED);
    EXPECT_EQ(reading.events[7].reason, "Ошибка ввода-вывода");
    EXPECT_EQ(reading.events[7].line, 15) << "a CR alone ends a line";
    EXPECT_EQ(reading.events[8].kind, TraceEventKind::DISCARDED);
    EXPECT_EQ(traceBytesText(reading.events[8].bytes), "03 97 66");

    // The same events, whatever pieces the trace comes in.
    std::string rest = text;
    // Gives one byte a call, and 0 at the end of the text. This puts a read boundary inside the
    // byte order mark, each CRLF and each multibyte letter, where a reader that looked at one
    // buffer at a time would go astray. The lambda holds rest by reference, so rest must outlive
    // the reader.
    TraceReader byteByByte([&rest](char* buffer, std::size_t) -> std::size_t {
        if (rest.empty()) return 0;
        buffer[0] = rest[0];
        rest.erase(0, 1);
        return 1;
    });
    const std::vector<TraceEvent> again = eventsOf(byteByByte);
    // Asserted, not merely expected, because the loop indexes both lists by the same number.
    ASSERT_EQ(again.size(), reading.events.size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].line, reading.events[i].line);
        EXPECT_EQ(again[i].bytes, reading.events[i].bytes);
    }

    // An empty trace has no lines at all; it must not be reported as one blank line passed over.
    EXPECT_TRUE(readTrace("").events.empty());
    EXPECT_TRUE(readTrace("").skippedLines.empty());
    // The epoch itself, the last millisecond of a leap day in a year divisible by 400, and a
    // moment whose minute, second and millisecond all differ from the start's and need leading
    // zeros (01.001).
    for (long long ms : {0LL, 951868799999LL, START_MS + 61001})
        EXPECT_EQ(traceStampMs(traceStamp(ms)), ms) << traceStamp(ms);
}

TEST(TraceReading, PassedOverLinesAreCountedButOnlyTheFirstNamed)
{
    std::string text;
    // There must be more noise lines than SKIPPED_LINES_NAMED, or the limit on the names would not
    // be reached.
    for (int i = 0; i < 250; ++i) text += "noise\n";
    text += traceStamp(START_MS) + " close\n";
    TraceReader reader(textSource(text));
    EXPECT_EQ(eventsOf(reader).size(), 1u);
    EXPECT_EQ(reader.skipped().count, 250);
    ASSERT_EQ(reader.skipped().named.size(), SKIPPED_LINES_NAMED);
    EXPECT_EQ(reader.skipped().named.back(), static_cast<int>(SKIPPED_LINES_NAMED));
}

// Two misses, then a reply in two runs: the read a support engineer is sent most.
TEST(TraceTimeline, ReadWithTwoMissesThenASplitReply)
{
    const std::vector<std::uint8_t> reply = test::readReplyFixture();
    // The fixture's 279 bytes are cut into runs of 140 and 139. Neither run is a whole reply, so
    // the timeline has to join them before it checks the sum.
    const std::vector<std::uint8_t> first(reply.begin(), reply.begin() + 140);
    const std::vector<std::uint8_t> second(reply.begin() + 140, reply.end());
    TraceText trace;
    // Each attempt opens the port anew, and yet all three are one read. The first two close 714 ms
    // after sending with nothing received, which is long enough to be a miss. The runs come at
    // 3355 and 3381, hence the 26 ms in the expected reply, which is told at the moment of its
    // first run.
    trace.open().at(1).sent(READ_SETTINGS).at(715).close();
    trace.at(1320).open().at(1321).sent(READ_SETTINGS).at(2035).close();
    trace.at(2640)
        .open()
        .at(2641)
        .sent(READ_SETTINGS)
        .at(3355)
        .received(first)
        .at(3381)
        .received(second)
        .at(3432)
        .close();
    const Timeline t = timelineOf(trace);

    std::vector<std::string> lines;
    for (const TimelineEvent& e : t.events) {
        std::string line = std::to_string(e.atMs) + " " + e.name;
        for (const std::string& f : e.fields) line += "; " + f;
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "0 порт открыт; /dev/ttyUSB0",
                         "1 чтение настроек; пароль доступа: 6 цифр",
                         "715 нет ответа",
                         "715 порт закрыт",
                         "1320 порт открыт; /dev/ttyUSB0",
                         "1321 чтение настроек; пароль доступа: 6 цифр",
                         "2035 нет ответа",
                         "2035 порт закрыт",
                         "2640 порт открыт; /dev/ttyUSB0",
                         "2641 чтение настроек; пароль доступа: 6 цифр",
                         "3355 блок настроек (0x71); 279 байт; частями: 140 байт, через 26 мс 139 байт; сумма сходится",
                         "3432 чтение; Считано из таксометра",
                         "3432 порт закрыт",
                     }));
    const TimelineEvent& answer = t.events[10];
    EXPECT_EQ(answer.kind, TimelineKind::REPLY);
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.runs.size(), 2u);
    EXPECT_EQ(answer.line, 9) << "the line of its first run";
    EXPECT_EQ(t.summary.requests, 3);
    EXPECT_EQ(t.summary.answers, 1);
    EXPECT_EQ(t.summary.misses(), 2);
}

// What a request carries, as the list shows it; a password only as its digit count.
TEST(TraceTimeline, RequestsByNameWithTheirValues)
{
    DeviceData block{};
    // Fills all the header lines in one sweep, since the array is contiguous. Left as zeros, the
    // lines would not be the blank text the expected "Клише 3" relies on.
    std::fill(&block.headerLines[0][0], &block.headerLines[0][0] + sizeof block.headerLines, ' ');
    block.headerLines[2][0] = '\x92';  // "Т" in code page 866
    // Amounts are in kopecks, in the order the list shows them: moving, standing, boarding,
    // ordering. 1050 is told as "10р50к".
    block.tariffs[0] = {1050, 6000, 3000, 0};
    // A negative amount must be shown as it was sent, not hidden: -5 comes out as "0р-5к".
    block.tariffs[4] = {5100, -5, 5300, 5400};
    // Hours and minutes as one decimal number: 2230 is told as 22:30. It appears with tariff 1 and
    // must not appear with tariff 5.
    block.switchOnTimes[0] = 2230;
    block.pulsesPerKm = 1000;
    const auto payload = [](const auto& array) { return std::vector<std::uint8_t>(array.begin(), array.end()); };
    const std::vector<std::uint8_t> line3(block.headerLines[2], block.headerLines[2] + HEADER_LINE_LENGTH);
    // The new shift password is four bytes, highest first, and then its digit count: 00 0F 42 3F
    // is 999999, with 6 digits, and only the count may be told. Command 0x41 has no name, so it is
    // told by its code and its length.
    TraceText trace;
    trace.open()
        .sent(headerLineCommand(2), line3)
        .sent(tariffCommand(0), payload(tariffPayload(block, 0)))
        .sent(tariffCommand(4), payload(tariffPayload(block, 4)))
        .sent(SET_DATE, {5, 3, 9}, {7, 3})
        .sent(SET_TIME, {14, 5}, {})
        .sent(SET_SHIFT_PASSWORD, {0x00, 0x0F, 0x42, 0x3F, 6})
        .sent(0x41, {1, 2})
        .close();
    std::vector<std::vector<std::string>> requests;
    // The loop runs over a member of a temporary Timeline, which keeps that Timeline alive until
    // the loop ends. Were events reached through a function returning a reference, the temporary
    // would have to be stored first.
    for (const TimelineEvent& e : timelineOf(trace).events) {
        if (e.kind != TimelineKind::REQUEST) continue;
        std::vector<std::string> named{e.name};
        named.insert(named.end(), e.fields.begin(), e.fields.end());
        requests.push_back(named);
    }
    const std::string six = "пароль доступа: 6 цифр";
    EXPECT_EQ(
        requests,
        (std::vector<std::vector<std::string>>{
            {"клише 3", six, "03.     Клише 3:Т"},
            {"тариф 1", six,
             "06. Тариф 1:   10р50к,   60р00к,   30р00к,    0р00к Движ.(1км),стоянка(1час),посадка,заказ",
             "15.     Время тарифа 1: 22:30", "17.    Импульсов на км: 1000"},
            {"тариф 5", six, "10. Тариф 5:   51р00к,    0р-5к,   53р00к,   54р00к", "17.    Импульсов на км: 1000"},
            {"дата", "пароль доступа: 3 цифры", "05.03.09"},
            {"время", "пароль доступа: пустой", "14:05"},
            {"пароль СО", six, "новый пароль: 6 цифр"},
            {"команда 0x41", six, "кадр не по правилам: 10 байт"},
        }));
}

// A reply code with no name of its own is named by what the engine makes of it after its request.
TEST(TraceTimeline, AnUnnamedCodeByWhatTheEngineMakesOfIt)
{
    struct Case {
        std::uint8_t request;
        std::vector<std::uint8_t> payload;
        std::uint8_t code;
        const char* name;
    };
    // Code 0x91 is here both an acceptance and an unexpected answer, depending on the request
    // before it, while a password takes even 0x7B as accepted. The names therefore cannot come
    // from a table of codes alone.
    const std::vector<Case> cases = {
        {READ_SETTINGS, {}, 0x01, "не блок настроек (0x01)"},
        {headerLineCommand(0), std::vector<std::uint8_t>(24, ' '), 0x91, "принято (0x91)"},
        {tariffCommand(TARIFF_COUNT - 1), std::vector<std::uint8_t>(20), 0x91, "принято (0x91)"},
        {SET_ADMIN_PASSWORD, {0, 0, 0, 7, 1}, 0x7B, "принято (0x7B)"},
        {SET_DATE, {5, 3, 9}, 0x91, "неожиданный код (0x91)"},
        {0x41, {}, 0x91, "неожиданный код (0x91)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceText trace;
        trace.open().sent(c.request, c.payload).received(withChecksum({3, c.code})).close();
        std::vector<std::string> replies;
        for (const TimelineEvent& e : timelineOf(trace).events)
            if (e.kind == TimelineKind::REPLY) replies.push_back(e.name);
        EXPECT_EQ(replies, std::vector<std::string>{c.name});
    }
    // Without a request the code cannot be judged, so it gets a neutral name and not the
    // acceptance it would be after a write.
    TraceText stray;
    stray.open().received(withChecksum({3, 0x91})).close();
    const Timeline t = timelineOf(stray);
    ASSERT_GE(t.events.size(), 2u);
    EXPECT_EQ(t.events[1].name, "ответ (0x91)") << "no request to judge it by";
}

// Each exchange ends as the engine would have ended it, in the words the program shows.
TEST(TraceTimeline, HowEachExchangeEnded)
{
    // One more than the right checksum: 03 + 91 + 6D is 0x101 where a good reply gives 0x100. Such
    // a reply counts as a miss, though its code reads as an acceptance.
    const std::vector<std::uint8_t> badChecksum{3, 0x91, 0x6D};
    struct Case {
        const char* name;
        std::function<void(TraceText&)> trace;
        std::vector<std::string> endings;
    };
    // The counts matter: ten misses end a read, nine of a single tariff end a write. So do the
    // moments: in the two cancelled reads the close comes 300 ms and 1000 ms after sending, before
    // and after the wait has run out, and both must end as cancelled, since one miss is not enough
    // to end a read.
    const std::vector<Case> cases = {
        {"ten missed reads",
         [](TraceText& t) {
             for (int i = 0; i < 10; ++i) t.open().sent(READ_SETTINGS).close();
         },
         {std::string("чтение: ") + NO_ANSWER_TEXT}},
        {"ten reads whose block is cut on its way",
         [](TraceText& t) {
             const std::vector<std::uint8_t> whole = test::readReplyFixture();
             // The checksum is made anew over the 249 bytes kept, so the sum is right and what is
             // left to make the reply a miss is the block's being short.
             const std::vector<std::uint8_t> cut = withChecksum({whole.begin(), whole.begin() + 249});
             for (int i = 0; i < 10; ++i) t.open().sent(READ_SETTINGS).received(cut).close();
         },
         {std::string("чтение: ") + NO_ANSWER_TEXT}},
        {"a read answered with another code",
         [](TraceText& t) {
             t.open().sent(READ_SETTINGS).received(withChecksum({3, 0x97})).close();
         },
         {std::string("чтение: ") + WRONG_PASSWORD_TEXT}},
        {"a write whose tariff 1 is missed nine times",
         [&](TraceText& t) {
             t.open();
             // All header lines are accepted first, so the misses of tariff 1 alone decide the
             // ending.
             for (int i = 0; i < HEADER_LINE_COUNT; ++i)
                 t.sent(headerLineCommand(i), std::vector<std::uint8_t>(24, ' ')).received(WRITE_ACK);
             for (int i = 0; i < 9; ++i) t.sent(tariffCommand(0), std::vector<std::uint8_t>(20)).received(badChecksum);
             t.close();
         },
         {std::string("запись: ") + TARIFFS_NOT_TAKEN_TEXT}},
        {"a whole write, then its read-back",
         [&](TraceText& t) {
             t.open();
             // The block written is the one the fixture reply carries, so the comparison after the
             // read must find no difference. It adds an ending of its own, the third, after those
             // of the write and the read.
             writeOf(t, fixtureBlock());
             t.close().open().sent(READ_SETTINGS).received(test::readReplyFixture()).close();
         },
         {std::string("запись: ") + WRITE_DONE_TEXT, "чтение: Считано из таксометра",
          "сверка с записью: таксометр держит записанное"}},
        {"a read cancelled while its answer was awaited",
         [](TraceText& t) { t.open().sent(READ_SETTINGS).at(300).close(); },
         {"чтение: Обмен отменен"}},
        {"a read missed once, then cancelled before its retry",
         [](TraceText& t) { t.open().sent(READ_SETTINGS).at(1000).close(); },
         {"чтение: Обмен отменен"}},
        {"the link test cancelled while a verdict was awaited",
         [](TraceText& t) {
             t.open()
                 .sent(READ_SETTINGS)
                 .received(withChecksum({3, 0x97}))
                 .sent(READ_SETTINGS, {}, SUBSTITUTE_PASSWORD);
             // The second cycle's request goes out at 2400 and the port closes at 2900, before a
             // verdict on it. The cycle is told as cancelled and left out of the count, which
             // stays at 1 of 1.
             t.sent(READ_SETTINGS).at(2900).close();
         },
         {"проверка связи: Таксометр ответил в 1 цикле из 1, последний цикл отменен до ответа"}},
        {"the line fails at a read, and the port is closed",
         [](TraceText& t) { t.open().sent(READ_SETTINGS).line("read-failed Устройство отключено").close(); },
         {"чтение: Сбой линии: Устройство отключено"}},
        {"the shift open at a password",
         [](TraceText& t) {
             t.open().sent(SET_ADMIN_PASSWORD, {0, 0, 0, 7, 1}).received(withChecksum({3, 0x90})).close();
         },
         {std::string("пароль админ.: ") + SHIFT_OPEN_TEXT}},
        {"a password refused",
         [](TraceText& t) {
             t.open().sent(SET_TAXIMETER_PASSWORD, {0, 0, 0, 7, 1}).received(withChecksum({3, 0x97})).close();
         },
         {std::string("пароль такс.: ") + REFUSED_TEXT}},
        {"a password answered with any other code",
         [](TraceText& t) {
             t.open().sent(SET_TAXIMETER_PASSWORD, {0, 0, 0, 7, 1}).received(withChecksum({3, 0x91})).close();
         },
         {"пароль такс.: Пароль таксометра установлен"}},
        {"a date taken, a time refused",
         [](TraceText& t) {
             // Two requests, one exchange: the accepted date gives no ending of its own, and the
             // refused time decides for both.
             t.open()
                 .sent(SET_DATE, {5, 3, 9})
                 .received(withChecksum({3, 0x96}))
                 .sent(SET_TIME, {25, 0})
                 .received(withChecksum({3, 0x97}))
                 .close();
         },
         {std::string("дата и время: ") + BAD_DATA_TEXT}},
        {"a date answered with the time's code",
         [](TraceText& t) {
             t.open().sent(SET_DATE, {5, 3, 9}).received(withChecksum({3, 0x95})).close();
         },
         {std::string("дата и время: ") + CLOCK_NOT_SET_TEXT}},
        {"the link test: three cycles, the meter silent in one",
         [](TraceText& t) {
             t.open();
             for (int cycle = 0; cycle < 3; ++cycle) {
                 t.sent(READ_SETTINGS);
                 // The middle cycle gets no reply to its first request. The requests with the
                 // substitute password have no reply in any cycle, and that must not lower the
                 // count of 2 of 3.
                 if (cycle != 1) t.received(withChecksum({3, 0x97}));
                 t.sent(READ_SETTINGS, {}, SUBSTITUTE_PASSWORD);
             }
             t.close();
         },
         {"проверка связи: Таксометр ответил в 2 циклах из 3"}},
        {"a write cut short, then a read that never started",
         [](TraceText& t) {
             t.open().sent(headerLineCommand(0), std::vector<std::uint8_t>(24, ' ')).received(WRITE_ACK).close();
             // The port did not open, so no request tells which operation was meant; the ending is
             // told under the general name "обмен".
             t.refused("занят другой программой");
         },
         {"запись: Обмен отменен", "обмен: Порт не открывается :-( занят другой программой"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceText trace;
        c.trace(trace);
        const Timeline t = timelineOf(trace);
        EXPECT_EQ(endingsOf(t), c.endings);
        ASSERT_FALSE(t.events.empty());
    }
}

// Every request ends in one count, and the counts add up: the link test's second requests and
// the one cancelled before its verdict are no misses, a request the system refused to write is
// the line's failure.
TEST(TraceTimeline, EveryRequestIsCountedOnce)
{
    // The last read of the link test goes out at 7200 and the port closes at 7500, so it is
    // cancelled and not silent. The reply ending in 00 fails its checksum and is garbled. The
    // discarded bytes stand apart from the requests: they are counted, but do not turn the
    // substitute request into an answered one.
    TraceText trace;
    trace.open()
        .sent(READ_SETTINGS)
        .received(withChecksum({3, 0x97}))             // answered
        .sent(READ_SETTINGS, {}, SUBSTITUTE_PASSWORD)  // substitute
        .line("discarded 03 97 66")                    // its answer, thrown away by the next send's clearing
        .sent(READ_SETTINGS)                           // silent
        .sent(READ_SETTINGS, {}, SUBSTITUTE_PASSWORD)  // substitute
        .sent(READ_SETTINGS)
        .received({3, 0x97, 0x00})                     // garbled
        .sent(READ_SETTINGS, {}, SUBSTITUTE_PASSWORD)  // substitute
        .sent(READ_SETTINGS)                           // cancelled
        .at(7500)
        .close();
    // The frame was never written to the line, but it counts as the eighth request, and its masked
    // bytes are enough to name it a settings read.
    trace.at(20000).open().line("send-failed 08 70 ** ** ** ** 06 **: Устройство отключено").close();
    const Timeline t = timelineOf(trace);
    const TraceSummary& s = t.summary;
    EXPECT_EQ(s.requests, 8);
    EXPECT_EQ(s.answers, 1);
    EXPECT_EQ(s.garbled, 1);
    EXPECT_EQ(s.silent, 1);
    EXPECT_EQ(s.substitute, 3);
    EXPECT_EQ(s.cancelled, 1);
    EXPECT_EQ(s.lineFailed, 1);
    EXPECT_EQ(s.answers + s.garbled + s.silent + s.substitute + s.cancelled + s.lineFailed, s.requests);
    EXPECT_EQ(s.discarded, 1);
    EXPECT_EQ(s.discardedBytes, 3);
    EXPECT_EQ(endingsOf(t), (std::vector<std::string>{
                                "проверка связи: Таксометр ответил в 1 цикле из 3, последний цикл отменен до ответа",
                                "чтение: Сбой линии: Устройство отключено"}));
    std::vector<std::string> told;
    for (const TimelineEvent& e : t.events)
        if (e.kind == TimelineKind::DISCARDED || e.kind == TimelineKind::CANCELLED ||
            e.kind == TimelineKind::NOT_SENT) {
            std::string line = e.name;
            for (const std::string& f : e.fields) line += "; " + f;
            told.push_back(line);
        }
    EXPECT_EQ(told, (std::vector<std::string>{
                        "отброшено очисткой перед отправкой; 3 байта; пришло после сбора ответа на «чтение настроек» "
                        "из строки 4; ответ: неверные данные (0x97)",
                        "ответа не дождались: отменено",
                        "чтение настроек; пароль доступа: 6 цифр; не отправлен: Устройство отключено"}));
}

// Each event stands where it happened: a link test's verdict before the next exchange's port,
// a stamp earlier than the one before it marked and shown as it is.
TEST(TraceTimeline, EventsInTheirTrueOrder)
{
    TraceText trace;
    trace.open().sent(READ_SETTINGS).received(withChecksum({3, 0x97})).sent(READ_SETTINGS, {}, SUBSTITUTE_PASSWORD);
    // The second open is stamped 9000 and the request after it 8000, so the clock goes back within
    // one exchange.
    trace.at(5000).close().at(9000).open("/dev/ttyUSB1").at(8000).sent(READ_SETTINGS);
    const Timeline t = timelineOf(trace);
    using K = TimelineKind;
    // The link test's ending comes before the closing of its port. The substitute request has no
    // event for its missing answer, while the last read, with nothing after it in the trace, is
    // told as unanswered and then ended.
    EXPECT_EQ(kindsOf(t), (std::vector<K>{K::PORT_OPENED, K::REQUEST, K::REPLY, K::REQUEST, K::ENDING, K::PORT_CLOSED,
                                          K::PORT_OPENED, K::REQUEST, K::NO_ANSWER, K::ENDING}));
    ASSERT_EQ(t.events.size(), 10u);
    EXPECT_EQ(t.events[4].name, "проверка связи");
    EXPECT_FALSE(t.events[6].timeWentBack);
    EXPECT_TRUE(t.events[7].timeWentBack);
    // The earlier moment is kept as it was stamped, neither raised to 9000 nor used to move the
    // event up the list.
    EXPECT_EQ(t.events[7].atMs, 8000);
}

// A settings reply is its block, and a read after a write is held against what the write sent.
TEST(TraceTimeline, ABlockAndTheWriteItIsHeldAgainst)
{
    const DeviceData meter = fixtureBlock();
    DeviceData written = meter;
    // This must differ from the fixture's own tariff 4, or the comparison would find nothing.
    written.tariffs[3].MOV = 4122;  // the meter keeps its old tariff 4
    TraceText trace;
    trace.open();
    writeOf(trace, written);
    trace.close().open().sent(READ_SETTINGS).received(test::readReplyFixture()).close();
    const Timeline t = timelineOf(trace);
    const TimelineEvent* block = nullptr;
    const TimelineEvent* check = nullptr;
    for (const TimelineEvent& e : t.events) {
        // The pointers lead into t.events, so t has to stay unchanged while they are used.
        if (e.block) block = &e;
        if (e.kind == TimelineKind::READ_BACK) check = &e;
    }
    ASSERT_NE(block, nullptr);
    // Compares the structure byte by byte, so a field added to DeviceData is covered without a
    // change here.
    EXPECT_EQ(std::memcmp(&*block->block, &meter, sizeof meter), 0);
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(check->differences.size(), 1u);
    EXPECT_EQ(check->differences[0].index, 8);
    // What the meter holds comes first and what was written second; swapping them would tell the
    // user the opposite.
    EXPECT_EQ(check->differences[0].first, dataListLineText(meter, 8));
    EXPECT_EQ(check->differences[0].second, dataListLineText(written, 8));
    // The last ending is the comparison's, which follows the read's own success.
    EXPECT_EQ(t.summary.lastEnding->text, "таксометр держит не то, что записано: 1 строка (09)");
}

}  // namespace
}  // namespace taxi
