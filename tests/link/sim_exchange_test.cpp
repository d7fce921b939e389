// Whole operations through the real serial code, against taxiprog-sim on a pty. The test
// is the window's timer: it delivers ticks itself at a short period that the simulator
// answers well within, so tick numbers are those of a 55 ms window and a run takes seconds.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "data/device_data.h"
#include "link/exchange_engine.h"
#include "link/link_test.h"
#include "link/default_serial_backend.h"
#include "link/line_trace.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"
#include "tests/link/recording_host.h"
#include "tests/support/memory_line.h"
#include "tests/support/named_ports.h"
#include "tests/support/own_records.h"
#include "tests/support/sim_process.h"
#include "tests/support/working_folder.h"

namespace taxi::test {
namespace {

// QSerialPort's notifiers want an application object in the thread that uses them.
int argc = 1;
// A writable array, since argv holds pointers to non-const char.
char name[] = "engine_sim_test";
char* argv[] = {name, nullptr};
// QCoreApplication keeps referring to argc and argv, so they are globals that live as long as it
// does, and they are defined above it because globals of one file are initialised from top to
// bottom.
QCoreApplication application(argc, argv);

// The real wait between two ticks. A full write of 140 ticks takes about 1.1 s this way, against
// 7.7 s at 55 ms a tick.
constexpr auto TICK_PERIOD = std::chrono::milliseconds(8);

// The expected error boxes are compared whole, so both strings must match the program's wording
// exactly.
const ErrorBox NO_ANSWER{"Нет ответа от таксометра", "Ошибка связи"};
const ErrorBox SHIFT_IS_OPEN{"Смена не закрыта\nПрограммирование запрещено", "Ошибка"};
const ErrorBox BAD_DATA{"Неверные данные", "Ошибка"};

// Fixture for running operations against a simulator process. A test starts the simulator, fills
// the inherited records, runs an exchange, and then checks three things: rec for what the window
// was told, frames for what was sent, and exchange.result for how it ended. The simulator has to
// be started first, because port 1 stands for the link it creates.
class AgainstSimulator : public ::testing::Test, protected OwnRecords {
protected:
    // Nothing is opened here: port 1 is tied to the link's path before the simulator exists, and
    // the line starts with no open port.
    AgainstSimulator() { serialLine = SerialLine{recordingBackend(), namedPorts({{1, link}}), std::nullopt}; }
    // Runs before the members are destroyed, so the port is closed while the simulator and its
    // folder are still there.
    void TearDown() override { closePort(serialLine); }

    void startSimulator(std::vector<std::string> options = {})
    {
        // The link goes in front of the test's own options: {"--fault", "no-answer"} becomes
        // --link, the path, --fault, no-answer.
        options.insert(options.begin(), {"--link", link});
        sim = std::make_unique<SimProcess>(options);
        // An ASSERT in a helper returns from the helper alone, not from the test that called it.
        ASSERT_TRUE(sim->started()) << sim->failure();
    }

    // One exchange from the command's first step to its ending; the outcome is in rec.
    void runExchange(ExchangeOperation operation, int maxTicks = 600)
    {
        // Assigned in place, not replaced by another object: host was made once from rec and goes
        // on reporting into it.
        rec = recordingInto(portNumber);
        frames.clear();
        prepareExchange(exchange, operation);
        openExchange(exchange, host);
        // Stops at the first ending, and gives no tick at all if opening already ended the
        // exchange. The limit keeps a stuck exchange from hanging the run: 600 ticks are about 5
        // s, after which the test's own checks fail.
        for (int tick = 1; tick <= maxTicks && !rec.ended(); ++tick) {
            std::this_thread::sleep_for(TICK_PERIOD);
            // Set before the step, so an ending reported during the step is recorded under this
            // tick's number.
            rec.tick = tick;
            exchangeTick(exchange, records, host);
        }
    }

    std::vector<std::uint8_t> sentCommands() const
    {
        std::vector<std::uint8_t> commands;
        // Byte 0 of a frame is its length and byte 1 its command code. Retries are frames too, so
        // a repeated request shows up as a repeated code.
        for (const Bytes& f : frames) commands.push_back(f[1]);
        return commands;
    }

    // The real line, with every frame noted on its way out.
    SerialBackend recordingBackend()
    {
        SerialBackend backend = defaultSerialBackend();
        // The capture copies the original write before the assignment replaces it; without that
        // copy there would be no way left to reach the real line. Noting the frame comes first, so
        // a frame counts even when the write then fails.
        backend.write = [this, write = backend.write](const std::uint8_t* bytes, std::size_t n) {
            frames.emplace_back(bytes, bytes + n);
            return write(bytes, n);
        };
        return backend;
    }

    // Declared before sim, so it is destroyed after it: the folder holding the link outlasts the
    // simulator object.
    TemporaryFolder folder;
    std::string link = folder.file("meter");
    std::unique_ptr<SimProcess> sim;
    std::vector<Bytes> frames;
    Exchange exchange;
    LinkTest linkTest;
    RecordingHost rec = recordingInto(portNumber);
    // Made from rec, and so declared after it.
    WindowHost host = rec.host();
};

TEST_F(AgainstSimulator, FullRead)
{
    startSimulator();
    runExchange(ExchangeOperation::READ);

    // One ending and no more, with -1 as the result of success; a failed or cancelled run gives 0.
    EXPECT_EQ(rec.endResults, std::vector<int>{-1});
    EXPECT_EQ(rec.endTick, 14);
    EXPECT_EQ(reply.buffer[1], ReplyCode::SETTINGS_FOLLOW);
    EXPECT_EQ(reply.count, 279);
    // The exchange leaves the raw reply in the record. Turning it into settings is a separate step
    // that the test takes itself.
    decodeReadReply(reply, deviceData, documentState);
    for (int t = 0; t < TARIFF_COUNT; ++t) {
        // The simulator's starting amounts follow the tariff number: tariff 1 has MOV 1100 and
        // ABON 1400, tariff 9 has 9100 and 9400.
        EXPECT_EQ(deviceData.tariffs[t].MOV, (t + 1) * 1000 + 100);
        EXPECT_EQ(deviceData.tariffs[t].ABON, (t + 1) * 1000 + 400);
    }
    // Times are hour * 100 + minute, so 600 is 6:00 and 2200 is 22:00.
    EXPECT_EQ(deviceData.switchOnTimes[0], 600);
    EXPECT_EQ(deviceData.switchOnTimes[1], 2200);
    EXPECT_EQ(deviceData.pulsesPerKm, 1000);
}

// Settings in which a swapped or shifted field would show. Header lines start at different
// letters, and no amount occurs twice: tariff 1 has 11 to 14, tariff 2 has 18 to 21, up to 67 to
// 70 for tariff 9.
DeviceData distinctBlock()
{
    DeviceData block{};
    for (int i = 0; i < HEADER_LINE_COUNT; ++i)
        for (int j = 0; j < HEADER_LINE_LENGTH; ++j) block.headerLines[i][j] = static_cast<std::uint8_t>(0x41 + i + j);
    for (int t = 0; t < TARIFF_COUNT; ++t) block.tariffs[t] = {t * 7 + 11, t * 7 + 12, t * 7 + 13, t * 7 + 14};
    block.switchOnTimes[0] = 2230;
    block.switchOnTimes[1] = 715;
    block.pulsesPerKm = 1234;
    return block;
}

TEST_F(AgainstSimulator, FullWriteReadsBackEqual)
{
    startSimulator();
    const DeviceData written = distinctBlock();
    deviceData = written;

    runExchange(ExchangeOperation::WRITE);
    ASSERT_EQ(rec.endResults, std::vector<int>{-1});
    // Fourteen requests, five header lines and nine tariffs, at 10 ticks each when all are
    // answered at the first try.
    EXPECT_EQ(rec.endTick, 140);
    EXPECT_EQ(exchange.result.ending, ExchangeEnding::SUCCESS);
    EXPECT_EQ(sentCommands().size(), 14u);

    // Clears the written values, so the comparison below can succeed only through what the meter
    // sends back.
    resetDeviceData(deviceData);
    runExchange(ExchangeOperation::READ);
    ASSERT_EQ(rec.endResults, std::vector<int>{-1});
    decodeReadReply(reply, deviceData, documentState);
    EXPECT_EQ(std::memcmp(&deviceData, &written, sizeof(DeviceData)), 0);
}

// The meter takes the header lines but never answers tariff 1: the write ends as done on
// its ninth miss, marked as one whose tariffs were not taken, and the meter keeps its own.
TEST_F(AgainstSimulator, WriteEndingOnTariff1LeavesTheMetersTariffs)
{
    // 0x67 is the command of tariff 1. The other commands are still answered, which is why the
    // read afterwards works.
    startSimulator({"--fault", "silent=0x67"});
    deviceData = distinctBlock();

    runExchange(ExchangeOperation::WRITE);
    ASSERT_EQ(rec.endResults, std::vector<int>{-1});
    // The five answered header lines take the first 50 ticks; the rest go on the misses of tariff
    // 1.
    EXPECT_EQ(rec.endTick, 156);
    EXPECT_EQ(exchange.result.ending, ExchangeEnding::TARIFFS_NOT_TAKEN);
    EXPECT_EQ(exchange.result.writtenLines, (std::vector<int>{1, 2, 3, 4, 5}));

    resetDeviceData(deviceData);
    runExchange(ExchangeOperation::READ);
    decodeReadReply(reply, deviceData, documentState);
    const DeviceData written = distinctBlock();
    EXPECT_EQ(std::memcmp(deviceData.headerLines, written.headerLines, sizeof written.headerLines), 0);
    // (1 + 1) * 1000 + 100 is the simulator's starting amount; distinctBlock would have put 18
    // here.
    EXPECT_EQ(deviceData.tariffs[1].MOV, 2100) << "tariff 2 was never sent";
}

// Each password operation is taken; the new taximeter password is the one the meter then
// asks for. A read with a wrong password still ends as a success: its code tells.
TEST_F(AgainstSimulator, ThreePasswords)
{
    startSimulator({"--taximeter-password", "1234"});
    // The password the simulator was started with. It stays the same for all three operations
    // below.
    accessPassword = {1234, 4};
    newPassword = {42, 3};

    const struct {
        ExchangeOperation operation;
        std::uint8_t command;
    } operations[] = {
        {ExchangeOperation::PASSWORD_SHIFT, CommandCode::SET_SHIFT_PASSWORD},
        {ExchangeOperation::PASSWORD_ADMIN, CommandCode::SET_ADMIN_PASSWORD},
        {ExchangeOperation::PASSWORD_TAXIMETER, CommandCode::SET_TAXIMETER_PASSWORD},
    };
    // The taximeter password has to come last. Once it is taken, the meter refuses accessPassword
    // as it stands, and a later operation in this loop would fail.
    for (const auto& op : operations) {
        runExchange(op.operation);
        EXPECT_EQ(rec.endResults, std::vector<int>{-1});
        EXPECT_EQ(rec.endTick, 14);
        EXPECT_EQ(sentCommands(), std::vector<std::uint8_t>{op.command});
    }

    runExchange(ExchangeOperation::READ);
    EXPECT_EQ(rec.endResults, std::vector<int>{-1});
    EXPECT_EQ(reply.buffer[1], ReplyCode::INVALID_DATA) << "the old password no longer opens the meter";

    accessPassword = {42, 3};
    runExchange(ExchangeOperation::READ);
    EXPECT_EQ(rec.endResults, std::vector<int>{-1});
    EXPECT_EQ(reply.buffer[1], ReplyCode::SETTINGS_FOLLOW);
}

// Date and time go out as two requests, date first. 30 February is refused at the date and ends at
// tick 17, before any time is sent. Hour 24 passes the date and is refused at the time, so it ends
// at tick 39, just as a success does. 29 February is a real date because year 24 is a leap year.
TEST_F(AgainstSimulator, DateAndTime)
{
    startSimulator();
    const struct {
        const char* what;
        std::uint16_t day, month, hour;
        int endTick;
        int result;
        std::vector<ErrorBox> errors;
    } cases[] = {
        {"a real date and time", 29, 2, 23, 39, -1, {}},
        {"30 February", 30, 2, 12, 17, 0, {BAD_DATA}},
        {"hour 24", 1, 1, 24, 39, 0, {BAD_DATA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the fields that the lines below leave unset.
        clockSetting = {};
        clockSetting.wYear = 24;
        clockSetting.wDay = c.day;
        clockSetting.wMonth = c.month;
        clockSetting.wHour = c.hour;
        clockSetting.wMinute = 59;
        runExchange(ExchangeOperation::DATE_TIME);
        EXPECT_EQ(rec.endResults, std::vector<int>{c.result});
        EXPECT_EQ(rec.endTick, c.endTick);
        EXPECT_EQ(rec.errors, c.errors);
    }
}

TEST_F(AgainstSimulator, ShiftOpen)
{
    startSimulator({"--shift-open"});
    // 15 June of year 24, 10:30, in the field order of SYSTEMTIME, whose third field is the day of
    // the week. The value is valid, so a refusal can come only from the open shift.
    clockSetting = {24, 6, 0, 15, 10, 30, 0, 0};
    // The refusal ends an operation at its first answer: the write stops at tick 10 with one
    // header line sent, and the date at tick 17 with no time sent.
    const struct {
        ExchangeOperation operation;
        int endTick;
        int result;
        std::vector<ErrorBox> errors;
    } cases[] = {
        {ExchangeOperation::WRITE, 10, 0, {SHIFT_IS_OPEN}},
        {ExchangeOperation::PASSWORD_ADMIN, 14, 0, {SHIFT_IS_OPEN}},
        {ExchangeOperation::DATE_TIME, 17, 0, {SHIFT_IS_OPEN}},
        {ExchangeOperation::READ, 14, 0, {SHIFT_IS_OPEN}},  // no wrong password
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.operation));
        runExchange(c.operation);
        EXPECT_EQ(rec.endResults, std::vector<int>{c.result});
        EXPECT_EQ(rec.endTick, c.endTick);
        EXPECT_EQ(rec.errors, c.errors);
    }
    // The reply left over from the last case, so READ has to stay last in the table.
    EXPECT_EQ(reply.buffer[1], ReplyCode::SHIFT_OPEN);
}

TEST_F(AgainstSimulator, NoAnswer)
{
    startSimulator({"--fault", "no-answer"});
    runExchange(ExchangeOperation::WRITE);

    EXPECT_EQ(rec.endResults, std::vector<int>{0});
    EXPECT_EQ(rec.endTick, 118);
    EXPECT_EQ(rec.errors, std::vector<ErrorBox>{NO_ANSWER});
    // Ten tries of the first header line, 0x62, and nothing after it: the write does not move on
    // past a request that was not answered.
    EXPECT_EQ(sentCommands(), std::vector<std::uint8_t>(10, 0x62));
}

TEST_F(AgainstSimulator, AnswersAfterAFewTries)
{
    startSimulator({"--fault", "answer-after=3"});
    runExchange(ExchangeOperation::READ);

    EXPECT_EQ(rec.endResults, std::vector<int>{-1});
    // Three unanswered tries cost 24 ticks each, and the fourth then takes the usual 14: 86 in
    // all.
    EXPECT_EQ(rec.endTick, 14 + 3 * 24);
    EXPECT_EQ(sentCommands(), std::vector<std::uint8_t>(4, CommandCode::READ_SETTINGS));
    EXPECT_EQ(reply.buffer[1], ReplyCode::SETTINGS_FOLLOW);
    EXPECT_EQ(rec.captions.back(), "Идет обмен... (7)");
}

// The device goes away as a request arrives (the pty closed, as a pulled adapter): the write ends
// at the next read, with no retry into the dead port; the request that went out is named as
// unconfirmed, and the trace shows each frame that went out once, then the failed read.
TEST_F(AgainstSimulator, DeviceGoneEndsTheWriteAtOnceAndTheTraceSaysWhatHappened)
{
    const std::string trace = folder.file("trace.txt");
    const struct {
        const char* what;
        int answered;  // requests answered before the device goes
        std::vector<int> written;
        std::vector<int> unconfirmed;
    } cases[] = {
        {"at the first request", 0, {}, {1}},
        {"at a middle request", 7, {1, 2, 3, 4, 5, 6, 7, 15, 16, 17}, {8}},
        {"at the last request", 13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17}, {14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startSimulator({"--fault", "gone-after=" + std::to_string(c.answered)});
        // Empties the file, so the events counted below belong to this case alone.
        writeBytes(trace, "");
        // Kept so that it can be put back after the run. Otherwise the next case would wrap a
        // backend that is already traced, and one frame would be noted twice.
        const SerialBackend untraced = serialLine.backend;
        serialLine.backend = tracedBackend(untraced, {fsPath(trace), [] { return 0LL; }});
        deviceData = distinctBlock();
        rec = recordingInto(portNumber);
        frames.clear();
        // The steps of runExchange are written out here because the loop has to wait for the
        // simulator to end between two ticks.
        prepareExchange(exchange, ExchangeOperation::WRITE);
        openExchange(exchange, host);
        const std::size_t lastFrame = static_cast<std::size_t>(c.answered) + 1;
        for (int tick = 1; tick <= 200 && !rec.ended(); ++tick) {
            std::this_thread::sleep_for(TICK_PERIOD);
            // The meter goes when the last frame arrives; the next step must find it gone.
            if (frames.size() == lastFrame) {
                // However long this wait lasts, it counts as no tick, so the tick number of the
                // ending stays exact.
                ASSERT_TRUE(sim->endsWithin(5000));
            }
            rec.tick = tick;
            exchangeTick(exchange, records, host);
        }
        serialLine.backend = untraced;

        EXPECT_EQ(exchange.result.ending, ExchangeEnding::PORT_LOST);
        // The cases end at ticks 10, 80 and 140.
        EXPECT_EQ(rec.endTick, 10 * (c.answered + 1)) << "ended at the read after the last frame";
        EXPECT_EQ(frames.size(), lastFrame) << "no retries";
        EXPECT_EQ(exchange.result.writtenLines, c.written);
        EXPECT_EQ(exchange.result.unconfirmedLines, c.unconfirmed);
        EXPECT_EQ(exchange.result.portFailure, std::strerror(EIO));
        const std::string text = readBytes(trace);
        std::vector<std::string> events;
        // Cuts the trace at its newlines and drops the 25 characters of the stamp from each line,
        // so the events can be compared without their times.
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            events.push_back(text.substr(at + 25, end - at - 25));  // after the stamp
        ASSERT_GE(events.size(), 3u) << text;
        EXPECT_EQ(
            std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("sent "); }),
            static_cast<long>(lastFrame))
            << text;
        // The failed read comes next to last and the close last: the exchange closes the port
        // itself when the device is lost.
        EXPECT_EQ(events[events.size() - 2], std::string("read-failed ") + std::strerror(EIO)) << text;
        EXPECT_EQ(events.back(), "close") << text;
        EXPECT_EQ(text.find("send-failed"), std::string::npos) << text;
        // Ends this simulator before the next case starts one. Assigning a new process to sim
        // would start it while the old one still held the same link.
        sim.reset();
    }
}

// The link test: green on the 22nd tick against a meter, red against a silent line.
TEST_F(AgainstSimulator, LinkTest)
{
    const struct {
        const char* what;
        std::vector<std::string> faults;
        int meterFound;
    } cases[] = {
        {"meter answers", {}, 1},
        {"meter silent", {"--fault", "no-answer"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startSimulator(c.faults);
        rec = recordingInto(portNumber);
        frames.clear();
        ASSERT_TRUE(openLinkTest(linkTest, records, host));
        // Always 22 ticks, with no early stop. The check at tick 21 shows that the meter is not
        // reported before the last one.
        for (int tick = 1; tick <= 22; ++tick) {
            std::this_thread::sleep_for(TICK_PERIOD);
            linkTestTick(linkTest, records, host);
            if (tick == 21) {
                EXPECT_EQ(linkTest.meterFound, 0);
            }
        }
        EXPECT_EQ(linkTest.meterFound, c.meterFound);
        ASSERT_EQ(frames.size(), 2u);
        // 847 is 0x034F. The number fills bytes 2 to 5 with the most significant first, so its low
        // byte 0x4F is at position 5.
        EXPECT_EQ(frames[1][5], 0x4F) << "the second request carries 847";
        // The test does not end by itself in these 22 ticks; the cancel is what reports the single
        // ending, with result 0 in both cases.
        cancelLinkTest(linkTest, records, host);
        EXPECT_EQ(rec.endResults, std::vector<int>{0});
        sim.reset();
    }
}

}  // namespace
}  // namespace taxi::test
