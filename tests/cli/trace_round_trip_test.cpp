// A customer's exchange recorded and replayed: each meter command run by taxiprog-cli against a
// meter with a fault, its line trace told by `taxiprog-cli trace`, then that trace served by
// `taxiprog-sim --replay` to taxiprog-cli and to the window program's own command. Every replay
// must put the recorded frames on the line in the recorded order and end as the recording did.
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstring>
#include <functional>

#include "data/device_data.h"
#include "forms/prompt_rules.h"
#include "files/settings_file.h"
#include "link/command_texts.h"
#include "link/default_serial_backend.h"
#include "link/serial_port.h"
#include "trace/trace_reading.h"
#include "meter_runs.h"
#include "sim/meter_model.h"
#include "tests/support/modal_script.h"
#include "tests/support/named_ports.h"
#include "ui/exchange_window.h"
#include "tests/support/window_meter_commands.h"
#include "ui/process_records.h"

namespace taxi::test {
namespace {

using testing::ModalScript;
using Frame = std::vector<std::uint8_t>;

constexpr const char* ACCESS = "Введите пароль доступа";

// The requests the meter got, cut into frames by their length byte, once it has logged as many as
// the program sent: a program that ended right after its last write may have ended before the
// simulator read it. The date and time a clock request carries are the computer's clock at that
// moment, which no replay repeats.
std::vector<Frame> requestsOf(const testing::SimMeter& sim, std::size_t sent)
{
    std::vector<Frame> frames;
    for (const auto& piece : sim.framesOnceThere(sent)) {
        std::vector<std::uint8_t> stream = piece.bytes;
        for (std::size_t at = 0; at < stream.size() && stream[at] > 0;) {
            const std::size_t end = std::min(stream.size(), at + stream[at]);
            Frame frame(stream.begin() + static_cast<std::ptrdiff_t>(at),
                        stream.begin() + static_cast<std::ptrdiff_t>(end));
            if (frame.size() > 1 && (frame[1] == CommandCode::SET_DATE || frame[1] == CommandCode::SET_TIME))
                std::fill(frame.begin() + 7, frame.end(), 0);
            frames.push_back(std::move(frame));
            at = end;
        }
    }
    return frames;
}

// How many requests a trace says its program sent.
std::size_t sentIn(const std::string& traceText)
{
    std::size_t sent = 0;
    for (const TraceEvent& e : readTrace(traceText).events) sent += e.kind == TraceEventKind::SENT;
    return sent;
}

// What the program sent and read, as its trace holds it: each frame sent (a clock request's date
// and time left out), then everything the collections after it read, joined.
std::vector<std::string> tracedExchange(const std::string& traceText)
{
    std::vector<std::string> exchange;
    for (TraceEvent& e : readTrace(traceText).events) {
        const bool clock = e.bytes.size() > 1 &&
                           (e.bytes[1].value == CommandCode::SET_DATE || e.bytes[1].value == CommandCode::SET_TIME);
        if (e.kind == TraceEventKind::SENT && clock) std::fill(e.bytes.begin() + 7, e.bytes.end(), TraceByte{0, true});
        if (e.kind == TraceEventKind::SENT) exchange.push_back("sent " + traceBytesText(e.bytes));
        if (e.kind != TraceEventKind::RECEIVED) continue;
        if (exchange.empty() || !exchange.back().starts_with("read")) exchange.push_back("read");
        exchange.back() += " " + traceBytesText(e.bytes);
    }
    return exchange;
}

// taxiprog-cli's words with the simulator's pty, which is another in every run, taken out.
std::string withoutThePty(std::string text, const std::string& pty)
{
    for (std::size_t at; !pty.empty() && (at = text.find(pty)) != std::string::npos;)
        text.replace(at, pty.size(), "PTY");
    return text;
}

struct RoundTrip {
    const char* name;
    std::vector<std::string> meter;  // the meter's options, its fault among them
    std::vector<std::string> args;   // taxiprog-cli's
    int exitCode;
    std::string decodedEnding;  // how `trace` says the exchange ended
    std::function<void(const TemporaryFolder&)> prepare = {};
    // The window program's operator, and what the window must end with.
    std::function<void(ModalScript&)> operate = {};
    std::function<void(const MainWindowLink&)> command = {};
    std::vector<std::string> windowMessages = {};
    // What else the window's ending must show, against the recording's folder.
    std::function<void(const TemporaryFolder& recorded)> windowEnding = {};
};

class TraceRoundTrip : public ::testing::Test {
protected:
    // The window program's command against a replay of the trace: the frames it sent, and the
    // messages it showed.
    void replayInTheWindow(const RoundTrip& c, const TemporaryFolder& recordedFolder,
                           const std::vector<Frame>& recorded)
    {
        SCOPED_TRACE(std::string(c.name) + ", replayed to the window program");
        TemporaryFolder folder;
        testing::SimMeter replay(folder.path().string(), {"--replay", recordedFolder.file("trace.txt")});
        ASSERT_TRUE(replay.started()) << replay.failure();
        if (c.prepare) c.prepare(folder);
        if (std::filesystem::exists(folder.path() / "park.dRk")) {
            ASSERT_TRUE(loadSettings(deviceData, folder.file("park.dRk")));
        }
        // Port 1 named as the working file's COM1 would name it.
        SerialLine line{defaultSerialBackend(), taxi::test::namedPorts({{1, replay.device()}}), std::nullopt};
        portNumber = 1;
        accessPassword = {};
        QWidget owner;
        MainWindowLink link;
        link.window = &owner;
        link.fillDataList = [] {};
        link.updateTitle = [] {};
        link.line = &line;
        ModalScript script;
        c.operate(script);
        for (std::size_t i = 0; i < c.windowMessages.size(); ++i) script.message();
        c.command(link);
        EXPECT_TRUE(script.finished());
        std::vector<std::string> shown;
        for (const auto& m : script.messages) shown.push_back(m.text);
        EXPECT_EQ(shown, c.windowMessages);
        if (c.windowEnding) c.windowEnding(recordedFolder);
        EXPECT_EQ(requestsOf(replay, recorded.size()), recorded);
        EXPECT_EQ(WEXITSTATUS(replay.stop()), 0) << "the window program asked for exactly the trace's requests";
    }
};

void withFile(const TemporaryFolder& folder)
{
    DeviceData block = sim::recognisableBlock();
    block.tariffs[3].MOV = 4122;
    saveSettings(block, folder.file("park.dRk"));
}

void waitForTheVerdictThenCancel(QWidget* w)
{
    auto* status = w->findChild<QLabel*>(QStringLiteral("1013"));
    for (int waited = 0; waited < 5000 && status->text() != QStringLiteral("Пищим..."); waited += 20) QTest::qWait(20);
    QTest::keyClick(w, Qt::Key_Escape);
}

TEST_F(TraceRoundTrip, EachMeterCommandRecordedWithAFaultAndReplayed)
{
    const std::vector<RoundTrip> cases = {
        // The halves come 640 and 690 ms after the request, about when the read collects: the
        // trace has the reply in one run or in two, or a miss and another try, as the port's
        // opening took the time; the replay must give the same in each case.
        {.name = "read, a split reply",
         .meter = {"--fault", "late=640", "--fault", "split=50"},
         .args = {"read", "-q", "-o", "out.dRk"},
         .exitCode = 0,
         .decodedEnding = "чтение: Считано из таксометра",
         .operate = [](ModalScript& s) { s.type(ACCESS, QString()); },
         .command = readCommand,
         .windowEnding =
             [](const TemporaryFolder& recordedFolder) {
                 DeviceData read{};
                 ASSERT_TRUE(loadSettings(read, recordedFolder.file("out.dRk")));
                 EXPECT_EQ(std::memcmp(&read, &deviceData, sizeof read), 0) << "the block taxiprog-cli read";
             }},
        {.name = "write, the shift open",
         .meter = {"--shift-open"},
         .args = {"write", "-q", "--no-backup", "park.dRk"},  // the window reads nothing first
         .exitCode = 5,
         .decodedEnding = "запись: Смена не закрыта. Программирование запрещено",
         .prepare = withFile,
         .operate = [](ModalScript& s) { s.type(ACCESS, QString()); },
         .command = writeCommand,
         .windowMessages = {SHIFT_OPEN_TEXT}},
        {.name = "date and time, two misses",
         .meter = {"--fault", "answer-after=2"},
         .args = {"clock", "-q"},
         .exitCode = 0,
         .decodedEnding = std::string("дата и время: ") + CLOCK_SET_TEXT,
         .operate =
             [](ModalScript& s) {
                 s.type(ACCESS, QString()).on(ModalScript::titled("Дата и время"), [](QWidget* w) {
                     ModalScript::clickButton(w, "1");
                 });
             },
         .command = dateTimeCommand,
         .windowMessages = {CLOCK_SET_TEXT}},
        {.name = "a password, the access password wrong",
         .meter = {"--taximeter-password", "123"},
         .args = {"password", "taximeter", "-q", "--new-password-file", "new.txt"},
         .exitCode = 5,
         .decodedEnding = "пароль такс.: Таксометр отказал. Вероятная причина — неверный пароль доступа",
         .prepare = [](const TemporaryFolder& f) { f.write("new.txt", "4321\n"); },
         .operate =
             [](ModalScript& s) {
                 s.type("Введите новый пароль таксометра", QStringLiteral("4321"))
                     .type(REPEAT_NEW_PASSWORD_CAPTION, QStringLiteral("4321"))
                     .type(ACCESS, QString());
             },
         .command = [](const MainWindowLink& l) { passwordCommand(l, ExchangeOperation::PASSWORD_TAXIMETER); },
         .windowMessages = {REFUSED_TEXT}},
        {.name = "the link test, a bad checksum",
         .meter = {"--fault", "bad-checksum"},
         .args = {"test", "-q", "--cycles", "1"},
         .exitCode = 4,
         .decodedEnding = "проверка связи: Таксометр ответил в 0 циклах из 1",
         .operate =
             [](ModalScript& s) {
                 s.type(ACCESS, QString()).on(ModalScript::titled("Проверка таксометров"), waitForTheVerdictThenCancel);
             },
         .command = linkTestCommand,
         .windowEnding = [](const TemporaryFolder&) { EXPECT_EQ(linkTest.meterFound, 0); }},
    };

    struct Recorded {
        CliResult cli;
        std::vector<Frame> frames;
        std::string trace;
        std::string tracePath;
    };
    std::vector<Recorded> recorded(cases.size());
    {
        std::vector<std::unique_ptr<MeterRun>> runs;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const RoundTrip& c = cases[i];
            std::map<std::string, std::string> env = EMPTY_PASSWORD;
            env["TAXIPROG_TRACE"] = "trace.txt";
            runs.push_back(std::make_unique<MeterRun>(MeterCase{
                .name = c.name,
                .sim = c.meter,
                .args = c.args,
                .env = env,
                .exitCode = c.exitCode,
                .prepare = c.prepare,
                .check = [&recorded, i](const TemporaryFolder& f, const CliResult& r, const testing::SimMeter* sim) {
                    const std::string trace = f.read("trace.txt");
                    recorded[i] = {r, requestsOf(*sim, sentIn(trace)), trace, f.file("trace.txt")};
                    recorded[i].cli.err = withoutThePty(r.err, sim->device());
                    recorded[i].cli.out = withoutThePty(r.out, sim->device());
                }}));
        }
        // The folders stay until every replay is over: the replays read the traces there.
        for (auto& run : runs) run->finish();

        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            CliProcess trace(runs[i]->folder().path(), {"trace", "trace.txt"});
            const CliResult told = trace.wait();
            EXPECT_EQ(told.exitCode, 0) << told.err;
            EXPECT_EQ(told.err, "") << "every line of the trace is read";
            EXPECT_EQ(told.out.find("команда 0x"), std::string::npos) << told.out;
            EXPECT_NE(told.out.find("\n  " + cases[i].decodedEnding + "\n"), std::string::npos) << told.out;
            ASSERT_FALSE(recorded[i].frames.empty());
        }

        std::vector<std::unique_ptr<MeterRun>> replays;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            std::map<std::string, std::string> env = EMPTY_PASSWORD;
            env["TAXIPROG_TRACE"] = "trace.txt";
            replays.push_back(std::make_unique<MeterRun>(
                MeterCase{.name = cases[i].name,
                          .sim = {"--replay", recorded[i].tracePath},
                          .args = cases[i].args,
                          .env = env,
                          .exitCode = cases[i].exitCode,
                          .prepare = cases[i].prepare,
                          .check = [&, i](const TemporaryFolder& f, const CliResult& r, const testing::SimMeter* sim) {
                              EXPECT_EQ(withoutThePty(r.err, sim->device()), recorded[i].cli.err) << "the same ending";
                              EXPECT_EQ(withoutThePty(r.out, sim->device()), recorded[i].cli.out);
                              EXPECT_EQ(requestsOf(*sim, recorded[i].frames.size()), recorded[i].frames);
                              EXPECT_EQ(tracedExchange(f.read("trace.txt")), tracedExchange(recorded[i].trace));
                              if (std::filesystem::exists(runs[i]->folder().path() / "out.dRk")) {
                                  EXPECT_EQ(f.read("out.dRk"), runs[i]->folder().read("out.dRk")) << "byte for byte";
                              }
                          }}));
        }
        for (auto& replay : replays) replay->finish();
        for (auto& replay : replays)
            EXPECT_EQ(WEXITSTATUS(replay->sim().stop()), 0) << "taxiprog-cli asked for exactly the trace's requests";

        for (std::size_t i = 0; i < cases.size(); ++i)
            replayInTheWindow(cases[i], runs[i]->folder(), recorded[i].frames);
    }
}

}  // namespace
}  // namespace taxi::test
