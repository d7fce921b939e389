// The meter commands end to end: prompts, the exchange or link-test window and the outcome
// messages, against a meter on a pty over the real serial code.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "ui/process_records.h"
#include "data/device_data.h"
#include "forms/window_title.h"
#include "files/settings_file.h"
#include "link/line_trace.h"
#include "link/link_test.h"
#include "link/default_serial_backend.h"
#include "link/request_frame.h"
#include "link/serial_port.h"
#include "link/transfer_layouts.h"
#include "tests/support/modal_script.h"
#include "tests/support/named_ports.h"
#include "tests/support/sim_meter.h"
#include "ui/date_time_dialog.h"
#include "ui/exchange_window.h"
#include "ui/link_test_window.h"
#include "tests/support/fresh_process_records.h"
#include "tests/support/window_meter_commands.h"

namespace taxi {
namespace {

using testing::ModalScript;
using testing::SeenMessage;
using testing::SimMeter;

// Given to the script to recognise the password prompts. A password command asks for the new
// password, then its repeat, then the access password.
constexpr const char* ACCESS = "Введите пароль доступа";
constexpr const char* REPEAT = "Повторите новый пароль";

const SeenMessage NO_ANSWER{"Нет ответа от таксометра", "Ошибка связи", QMessageBox::Critical};
const SeenMessage SHIFT_IS_OPEN{"Смена не закрыта\nПрограммирование запрещено", "Ошибка", QMessageBox::Critical};
// The date and time command shows this box after the one that gives the cause, or alone when the
// operator cancelled the exchange.
const SeenMessage NOT_DONE{"Не получилось", "Ошибка!", QMessageBox::Critical};

// A block unlike the meter's, so that a read that takes nothing can be told from one that does.
void fillOwnBlock()
{
    // The reset comes first so that nothing of an earlier block survives in what the lines below
    // leave unset; the tests compare whole blocks byte by byte.
    resetDeviceData(deviceData);
    for (int i = 0; i < HEADER_LINE_COUNT; ++i) {
        const std::string line = "Clishe " + std::to_string(i + 1);
        storeHeaderLine(deviceData, i, line.data(), line.size());
    }
    // Values differ from tariff to tariff and from field to field, so a swap would show: tariff 1
    // is 500, 6000, 1000, 200 and tariff 9 is 508, 6008, 1008, 208.
    for (int t = 0; t < TARIFF_COUNT; ++t) deviceData.tariffs[t] = {500 + t, 6000 + t, 1000 + t, 200 + t};
    // Times are hours times 100 plus minutes: 600 is 6:00 and 2230 is 22:30.
    deviceData.switchOnTimes[0] = 600;
    deviceData.switchOnTimes[1] = 2230;
    deviceData.pulsesPerKm = 1234;
}

// The commands work on records that live outside this class (deviceData, documentState,
// portNumber, exchange, newPassword), so SetUp gives them known values. link_ hands a command its
// window, its line and two callbacks. A test scripts the expected windows in their order, starts
// the simulator if it needs one and then calls the command, which returns after its last window
// has closed.
class MeterCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        serial_ = SerialLine{defaultSerialBackend(), {}, std::nullopt};
        portNumber = 1;
        fillOwnBlock();
        // A name of its own and unsaved changes, so that a successful read, which replaces the
        // name and clears the mark, can be told from one that did nothing.
        documentState = {"own.dRk", true};
        // 0 selects the real tick of 55 ms. Tests that sit through many ticks set a shorter one.
        setExchangeTickPeriodForTest(0);

        link_.window = &owner_;
        link_.line = &serial_;
        link_.fillDataList = [this] { ++listFills_; };
        // The owner's title is set nowhere else, so an empty title means that no command asked for
        // an update.
        link_.updateTitle = [this] {
            owner_.setWindowTitle(QString::fromStdString(windowTitle(documentState, portNumber)));
        };
    }

    void TearDown() override
    {
        closePort(serial_);
        // The period is not a member of the fixture, so it has to be put back for the tests that
        // follow.
        setExchangeTickPeriodForTest(0);
        // These two checks cover the fixture's own script. A test that makes a local ModalScript
        // has to check that one itself.
        EXPECT_FALSE(script_.timedOut()) << "a window was left open or never came";
        EXPECT_TRUE(script_.finished()) << "a window the flow must show did not come";
    }

    // The simulator on a pty that port 1 names, as the working file's COM1 would.
    void startMeter(std::vector<std::string> options = {})
    {
        // The new simulator is constructed before the assignment drops an older one, which is why
        // the loops over cases reset meter_ at the end of each round.
        meter_ = std::make_unique<SimMeter>(folder_.path().toStdString(), std::move(options));
        ASSERT_TRUE(meter_->started()) << meter_->failure();
        // The device path is known only once the simulator has started, so the port is named last.
        serial_.portNames = test::namedPorts({{1, meter_->device()}});
    }

    test::FreshProcessRecords freshRecords_;  // first made, last gone: no test sees another's records
    QTemporaryDir folder_;
    QWidget owner_;
    SerialLine serial_;
    MainWindowLink link_;
    int listFills_ = 0;
    ModalScript script_;
    // Declared last and so destroyed first: the simulator is gone before the folder it was given
    // is removed.
    std::unique_ptr<SimMeter> meter_;
};

TEST_F(MeterCommandsTest, ReadTakesTheMetersBlockIntoTheListAndTheTitle)
{
    startMeter({"--taximeter-password", "007"});
    QString caption;
    std::vector<int> positions;
    // The step only watches: it leaves the window open, and the exchange closes it when it ends.
    script_.type(ACCESS, QStringLiteral("007")).on(ModalScript::named("ExchangeWindow"), [&](QWidget* w) {
        auto* bar = w->findChild<QProgressBar*>(controlName(ExchangeWindowControl::PROGRESS_BAR));
        caption = w->windowTitle();
        // The bar already stands at a value when the window is seen, and valueChanged reports
        // later changes only, so the first position is read directly.
        positions.push_back(bar->value());
        QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { positions.push_back(value); });
    });
    readCommand(link_);

    EXPECT_EQ(caption, QStringLiteral("Идет обмен... (10)"));
    // 66 is the position found on opening; 99 and 100 are the changes that followed.
    EXPECT_EQ(positions, (std::vector<int>{66, 99, 100}));
    EXPECT_TRUE(script_.messages.empty());
    // A whole block is read with a single request.
    EXPECT_EQ(meter_->frames().size(), 1u);
    EXPECT_EQ(listFills_, 1);
    EXPECT_EQ(trimTrailingBlanks(headerLineText(deviceData, 1)), "taxiprog-sim");  // the simulator's own block
    EXPECT_EQ(deviceData.pulsesPerKm, 1000);
    // Index 8 is the ninth and last tariff, so the block arrived to its end and not just its first
    // lines.
    EXPECT_EQ(deviceData.tariffs[8].MOV, 9100);
    EXPECT_EQ(deviceData.switchOnTimes[1], 2200);
    EXPECT_FALSE(documentState.modified);
    const QString title = owner_.windowTitle();
    EXPECT_TRUE(title.contains(QStringLiteral(" (Считано_из_таксометра)-(COM1)"))) << title.toStdString();
    EXPECT_FALSE(title.contains(QLatin1Char('*')));
}

// A read that brings no block changes nothing, and says why: a wrong password, or the shift open,
// which is no wrong password (the operator would try others on a meter that beeps at each).
TEST_F(MeterCommandsTest, ReadAnsweredWithAnotherCodeChangesNothing)
{
    const struct {
        const char* name;
        std::vector<std::string> meter;
        SeenMessage shown;
    } cases[] = {
        {"a wrong password",
         {"--taximeter-password", "005"},
         {"Неверный пароль доступа", "Ошибка", QMessageBox::Critical}},
        {"the shift open", {"--taximeter-password", "007", "--shift-open"}, SHIFT_IS_OPEN},
    };
    for (const auto& c : cases) {
        startMeter(c.meter);
        fillOwnBlock();
        documentState = {"own.dRk", true};
        // Copied after the refill, as this is the state that the failed read must leave untouched.
        const DeviceData before = deviceData;
        ModalScript script;
        // One password and then one box; no step is scripted for a second prompt.
        script.type(ACCESS, QStringLiteral("007")).message();
        readCommand(link_);

        EXPECT_EQ(script.messages, std::vector<SeenMessage>{c.shown}) << c.name;
        EXPECT_EQ(std::memcmp(&before, &deviceData, sizeof before), 0) << c.name;
        EXPECT_EQ(documentState.fileName, "own.dRk") << c.name;
        EXPECT_TRUE(documentState.modified) << c.name;
        // The count is not reset between cases, so 0 here speaks for the earlier cases too.
        EXPECT_EQ(listFills_, 0) << c.name;
        EXPECT_TRUE(owner_.windowTitle().isEmpty()) << c.name;
        meter_.reset();
    }
}

TEST_F(MeterCommandsTest, WriteIsReadBackEqual)
{
    startMeter();
    setExchangeTickPeriodForTest(15);
    // The read below overwrites deviceData, so the block sent is kept aside for the comparison.
    const DeviceData written = deviceData;
    // The steps in order: the password for the write, the box that reports its success, the
    // password for the read. A successful read shows no box.
    script_.type(ACCESS, QString()).message().type(ACCESS, QString());
    writeCommand(link_);
    readCommand(link_);

    ASSERT_EQ(script_.messages.size(), 1u);
    EXPECT_EQ(script_.messages[0], (SeenMessage{"Данные успешно записаны в таксометре", "Ok", QMessageBox::NoIcon}));
    // The simulator starts with a block of its own, with 1000 pulses where this one has 1234, so
    // equality means that the values were stored and read back.
    EXPECT_EQ(std::memcmp(&written, &deviceData, sizeof written), 0);
    // clang-format off
    const std::vector<std::uint8_t> expected{
        0x62, 0x63, 0x64, 0x65, 0x66,          // header lines 1..5
        0x67, 0x68, 0x69,                      // tariffs 1..3
        0x20, 0x21, 0x22, 0x23, 0x24, 0x25,    // tariffs 4..9
        0x70,                                  // the read that follows
    };
    // clang-format on
    EXPECT_EQ(meter_->commands(), expected);
}

TEST_F(MeterCommandsTest, WriteEndingsShowTheirOwnMessage)
{
    struct Case {
        const char* name;
        std::vector<std::string> meter;
        SeenMessage shown;
        // Requests in the simulator's log at the end. A refusal stops the write after its first
        // request. With tariff 1 silent there are the five header lines, which were answered, and
        // nine requests that were not.
        std::size_t frames;
    } cases[] = {
        {"shift open", {"--shift-open"}, SHIFT_IS_OPEN, 1},
        {"refused at the first line",
         {"--fault", "refuse=0x62"},
         {"Таксометр отказал\nВероятная причина — неверный пароль доступа", "Ошибка", QMessageBox::Critical},
         1},
        {"tariff 1 never answered",
         {"--fault", "silent=0x67"},
         {"Клише записаны в таксометре\nТарифы таксометр не принял", "Внимание", QMessageBox::Warning},
         5 + 9},
        {"no meter", {"--fault", "no-answer"}, NO_ANSWER, 10},
        {"garbage for replies",
         {"--fault", "bad-checksum"},
         {"Нет ответа от таксометра\nОтветы искажены: контрольная сумма не сходится", "Ошибка связи",
          QMessageBox::Critical},
         10},
    };
    for (const auto& c : cases) {
        startMeter(c.meter);
        // The silent cases go through many ticks before the write gives up; 10 ms in place of 55
        // keeps them short.
        setExchangeTickPeriodForTest(10);
        ModalScript script;
        script.type(ACCESS, QString()).message();
        writeCommand(link_);
        // Must hold before the first message is looked at; it also shows that an ending brings one
        // box and not two.
        ASSERT_EQ(script.messages.size(), 1u) << c.name;
        EXPECT_EQ(script.messages[0], c.shown) << c.name;
        EXPECT_EQ(meter_->frames().size(), c.frames) << c.name;
        meter_.reset();
    }
}

// A value the line would change is refused before the password is asked, with the list line
// and its value named; what the line carries as it is, the all-zero block included, is written.
TEST_F(MeterCommandsTest, WriteRefusesWhatTheLineWouldChange)
{
    struct Case {
        const char* name;
        void (*change)(DeviceData&);
        const char* named;  // empty: the block is written
    } cases[] = {
        {"pulses past 16 bits", [](DeviceData& b) { b.pulsesPerKm = 70000; }, "Строка 17, «Импульсов на км: 70000»"},
        {"negative pulses", [](DeviceData& b) { b.pulsesPerKm = -1; }, "Строка 17, «Импульсов на км: -1»"},
        {"hour 25", [](DeviceData& b) { b.switchOnTimes[0] = 2599; }, "Строка 15, «Время тарифа 1: 25:99»"},
        {"a negative time", [](DeviceData& b) { b.switchOnTimes[1] = -5; }, "Строка 16, «Время тарифа 2:  0:-5»"},
        {"minute 60", [](DeviceData& b) { b.switchOnTimes[1] = 1260; }, "Строка 16, «Время тарифа 2: 12:60»"},
        {"the largest values that travel",
         [](DeviceData& b) {
             // 65535 is the largest number that 16 bits hold, and 2359 below is the last minute of
             // the day.
             b.pulsesPerKm = 65535;
             b.switchOnTimes[0] = 2359;
         },
         ""},
        {"the all-zero block", [](DeviceData& b) { resetDeviceData(b); }, ""},
    };
    for (const auto& c : cases) {
        startMeter();
        setExchangeTickPeriodForTest(10);
        // The block is filled anew in each round, since the case before has changed it.
        fillOwnBlock();
        c.change(deviceData);
        const bool refused = *c.named != '\0';
        ModalScript script;
        // Only a block that will be written gets a step for the password. A prompt before a
        // refusal would find the script waiting for the message box, and the script would time
        // out.
        if (!refused) script.type(ACCESS, QString());
        script.message();
        writeCommand(link_);
        EXPECT_FALSE(script.timedOut()) << c.name << ": no password prompt before the refusal";
        ASSERT_EQ(script.messages.size(), 1u) << c.name;
        if (refused) {
            EXPECT_EQ(script.messages[0].caption, "Ошибка") << c.name;
            EXPECT_EQ(script.messages[0].icon, QMessageBox::Critical) << c.name;
            // Only the named line and value are looked for; the rest of the text is left open.
            EXPECT_NE(script.messages[0].text.find(c.named), std::string::npos) << script.messages[0].text;
            EXPECT_TRUE(meter_->frames().empty()) << c.name;
        } else {
            EXPECT_EQ(script.messages[0].text, "Данные успешно записаны в таксометре") << c.name;
            // Five header lines and nine tariffs make the 14 requests of a complete write.
            EXPECT_EQ(meter_->frames().size(), 14u) << c.name;
        }
        meter_.reset();
    }
}

// A write that ends without success after the meter took some requests says so in one box:
// the meter holds part of the new block and part of the old. The ending's cause is its second
// line; the request on its way at a Cancel, Esc or close request is named as unconfirmed.
TEST_F(MeterCommandsTest, APartialWriteIsToldInOneBox)
{
    // Header line 4 is never answered: the meter has taken lines 1 to 3 while it is retried.
    const std::vector<std::string> line4Silent{"--fault", "silent=0x65"};
    // Wraps a window action so that it runs at a known point of the write. act is captured by
    // value because the returned function is called long after this one has returned.
    const auto whileLine4IsOnItsWay = [](std::function<void(QWidget*)> act) {
        return [act](QWidget* w) {
            // Waiting runs the event loop, so the exchange goes on meanwhile. Both conditions are
            // needed: three requests are also counted as taken before the fourth is sent, and then
            // no line would be on its way to be named as unconfirmed.
            EXPECT_TRUE(QTest::qWaitFor([] { return exchange.requestsTaken == 3 && exchange.requestInFlight; }, 20000));
            act(w);
        };
    };
    // Shared by the three ways to cancel, which must be told to the operator in the same words.
    const char* cancelled =
        "Таксометр записан частично\nОбмен отменен\nТаксометр принял строки: 1–3; не подтверждена: 4";
    struct Case {
        const char* name;
        std::vector<std::string> meter;
        std::function<void(QWidget*)> inTheWindow;  // nothing: the write runs to its ending
        std::string shown;
    } cases[] = {
        {"Esc", line4Silent, whileLine4IsOnItsWay([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }), cancelled},
        {"Cancel", line4Silent,
         whileLine4IsOnItsWay([](QWidget* w) { ModalScript::clickButton(w, controlName(DialogButton::CANCEL)); }),
         cancelled},
        {"the close box", line4Silent, whileLine4IsOnItsWay([](QWidget* w) { w->close(); }), cancelled},
        {"no answer", line4Silent, nullptr,
         "Таксометр записан частично\nНет ответа от таксометра\nТаксометр принял строки: 1–3"},
        {"refused",
         {"--fault", "refuse=0x65"},
         nullptr,
         "Таксометр записан частично\nТаксометр отказал\nВероятная причина — неверный пароль доступа\n"
         "Таксометр принял строки: 1–3"},
        {"the shift opened",
         {"--fault", "shift-open-after=3"},
         nullptr,
         "Таксометр записан частично\nСмена не закрыта\nПрограммирование запрещено\nТаксометр принял строки: 1–3"},
    };
    for (const auto& c : cases) {
        startMeter(c.meter);
        setExchangeTickPeriodForTest(10);
        ModalScript script;
        script.type(ACCESS, QString());
        // With no action the window gets no step: the exchange runs to its ending and closes it
        // without the script.
        if (c.inTheWindow) script.on(ModalScript::named("ExchangeWindow"), c.inTheWindow);
        script.message();
        writeCommand(link_);
        EXPECT_TRUE(script.finished()) << c.name;
        ASSERT_EQ(script.messages.size(), 1u) << c.name << ": one box, not the ending's own and then another";
        EXPECT_EQ(script.messages[0], (SeenMessage{c.shown, "Ошибка", QMessageBox::Critical})) << c.name;
        // The port must be closed again after a cancel and after a failure alike.
        EXPECT_FALSE(serial_.portHandle.has_value()) << c.name;
        meter_.reset();
    }
}

// The meter gone mid-write, as a pulled cable: the write ends at once, with no retries into the
// dead port, naming the port and the lines the meter took.
TEST_F(MeterCommandsTest, MeterGoneMidWriteEndsAtOnce)
{
    struct Case {
        const char* name;
        std::vector<std::string> meter;
        // False: the simulator closes its side by itself after three requests. True: the test
        // stops the simulator while the write is running.
        bool kill;
    } cases[] = {
        {"pty closed at the fourth line", {"--fault", "gone-after=3"}, false},
        {"simulator killed", {}, true},
    };
    for (const auto& c : cases) {
        startMeter(c.meter);
        setExchangeTickPeriodForTest(10);
        ModalScript script;
        script.type(ACCESS, QString())
            .on(ModalScript::named("ExchangeWindow"),
                [&](QWidget*) {
                    // The step is scripted for both cases, but when the simulator leaves by itself
                    // there is nothing to do in it.
                    if (!c.kill) return;
                    // At least three rather than exactly three: the exchange goes on while this
                    // waits, so the count may have moved on before it is looked at.
                    EXPECT_TRUE(QTest::qWaitFor([] { return exchange.requestsTaken >= 3; }, 10000)) << c.name;
                    meter_->stop();
                })
            .message();
        writeCommand(link_);
        ASSERT_EQ(script.messages.size(), 1u) << c.name;
        const std::string& text = script.messages[0].text;
        // The port is named by its number and by the device path behind it, and the path differs
        // from one simulator to the next.
        const std::string lost = "Таксометр записан частично\nПорт COM1 (" + meter_->device() + ") пропал\n";
        EXPECT_TRUE(text.starts_with(lost)) << text;
        EXPECT_NE(text.find("\nТаксометр принял строки: 1–3"), std::string::npos) << text;
        EXPECT_FALSE(serial_.portHandle.has_value()) << c.name;
        // Three requests taken and at most two more. Retries like those for a silent meter would
        // bring the log above five.
        EXPECT_LE(meter_->frames().size(), 5u) << c.name << ": no retries into the dead port";
        meter_.reset();
    }
}

// The simulated meter refuses every request that carries a wrong access password and stores
// nothing: no command may call that a success, and the old password still opens the meter.
TEST_F(MeterCommandsTest, AWrongAccessPasswordIsNeverASuccess)
{
    const SeenMessage refused{"Таксометр отказал\nВероятная причина — неверный пароль доступа", "Ошибка",
                              QMessageBox::Critical};
    startMeter({"--taximeter-password", "1234"});
    // One script serves all six commands below, so its steps must stand in the order in which the
    // commands are called.
    ModalScript script;
    // The write: a wrong password, then its refusal.
    script.type(ACCESS, QStringLiteral("4321")).message();
    // Each of the three password commands takes four steps: the new password, its repeat, the
    // wrong access password and the refusal.
    for (const char* prompt : {"Введите новый пароль таксометра", "Введите новый пароль сменного отчета",
                               "Введите новый пароль администратора"})
        script.type(prompt, QStringLiteral("55"))
            .type(REPEAT, QStringLiteral("55"))
            .type(ACCESS, QStringLiteral("4321"))
            .message();
    // The date and time command confirms its dialog as it opens and then shows two boxes, the
    // cause and the general failure. The last step is the right password for the closing read,
    // which shows no box.
    script.type(ACCESS, QStringLiteral("4321"))
        .on(ModalScript::titled("Дата и время"),
            [](QWidget* w) { ModalScript::clickButton(w, controlName(DialogButton::OK)); })
        .message()
        .message()
        .type(ACCESS, QStringLiteral("1234"));
    setExchangeTickPeriodForTest(10);
    writeCommand(link_);
    passwordCommand(link_, ExchangeOperation::PASSWORD_TAXIMETER);
    passwordCommand(link_, ExchangeOperation::PASSWORD_SHIFT);
    passwordCommand(link_, ExchangeOperation::PASSWORD_ADMIN);
    dateTimeCommand(link_);
    readCommand(link_);

    EXPECT_TRUE(script.finished());
    // Four refusals come from the write and the three password commands, the last two boxes from
    // the date and time command; the read adds none.
    EXPECT_EQ(script.messages,
              (std::vector<SeenMessage>{
                  refused, refused, refused, refused, {"Неверные данные", "Ошибка", QMessageBox::Critical}, NOT_DONE}));
    // One request for each command: the write stops at its first header line, and after the
    // refused date no time is sent.
    EXPECT_EQ(meter_->commands(), (std::vector<std::uint8_t>{0x62, 0x99, 0x9C, 0x98, 0x94, 0x70}));
    EXPECT_EQ(trimTrailingBlanks(headerLineText(deviceData, 1)), "taxiprog-sim") << "the old password still reads";
}

TEST_F(MeterCommandsTest, DateAndTimeOutcomes)
{
    const SeenMessage set{"Дата и время установлены", "Ок", QMessageBox::NoIcon};
    const SeenMessage bad{"Неверные данные", "Ошибка", QMessageBox::Critical};
    struct Case {
        const char* name;
        std::vector<std::string> meter;
        // True presses Cancel in the exchange window, once the first request is in the simulator's
        // log.
        bool cancelExchange;
        std::vector<SeenMessage> shown;
        std::vector<std::uint8_t> commands;
        int tickMs = 0;  // 0: the real 55 ms
    } cases[] = {
        {"accepted", {}, false, {set}, {0x94, 0x93}},
        {"refused", {"--fault", "refuse-date"}, false, {bad, NOT_DONE}, {0x94}},
        // Date and time are each sent ten times, in turn: the misses count over the whole exchange.
        {"time never answered",
         {"--fault", "silent=0x93"},
         false,
         {NO_ANSWER, NOT_DONE},
         {0x94, 0x93, 0x94, 0x93, 0x94, 0x93, 0x94, 0x93, 0x94, 0x93,
          0x94, 0x93, 0x94, 0x93, 0x94, 0x93, 0x94, 0x93, 0x94, 0x93},
         10},
        {"cancelled in the exchange", {}, true, {NOT_DONE}, {0x94}},
    };
    for (const auto& c : cases) {
        startMeter(c.meter);
        setExchangeTickPeriodForTest(c.tickMs);
        ModalScript script;
        script.type(ACCESS, QString()).on(ModalScript::titled("Дата и время"), [](QWidget* w) {
            // Typed as text: the month as one digit and the year as two, and the year 09 goes out
            // as the number 9.
            const char* typed[] = {"5", "3", "09", "14", "30"};
            int i = 0;
            using enum DateTimeControl;
            // The fields are listed in the order of typed, since the index simply runs along with
            // them.
            for (DateTimeControl id : {DAY_FIELD, MONTH_FIELD, YEAR_FIELD, HOUR_FIELD, MINUTE_FIELD})
                w->findChild<QLineEdit*>(controlName(id))->setText(QString::fromLatin1(typed[i++]));
            ModalScript::clickButton(w, controlName(DialogButton::OK));
        });
        if (c.cancelExchange)
            script.on(ModalScript::named("ExchangeWindow"), [this](QWidget* w) {
                // Waits up to 5 s for the date to reach the simulator. qWait keeps the event loop
                // running, without which the exchange would not send anything.
                for (int waited = 0; waited < 5000 && meter_->frames().empty(); waited += 10) QTest::qWait(10);
                ModalScript::clickButton(
                    w, controlName(DialogButton::CANCEL));  // the date is on its way, its reply not yet judged
            });
        // One step for each expected box, added last because the boxes come after the exchange
        // window.
        for (std::size_t i = 0; i < c.shown.size(); ++i) script.message();
        dateTimeCommand(link_);
        EXPECT_EQ(script.messages, c.shown) << c.name;
        EXPECT_EQ(meter_->commands(), c.commands) << c.name;
        const auto frames = meter_->frames();
        // The frames are checked only if they exist: a refused or cancelled date leaves one frame
        // and no time.
        if (!frames.empty()) {
            // The first seven bytes are the length, the command, the four bytes of the access
            // password and its digit count; the last is the checksum. What stays between them is
            // the data, here 5, 3, 9.
            const std::vector<std::uint8_t> date(frames[0].bytes.begin() + 7, frames[0].bytes.end() - 1);
            EXPECT_EQ(date, (std::vector<std::uint8_t>{5, 3, 9})) << c.name;
        }
        if (frames.size() > 1) {
            const std::vector<std::uint8_t> time(frames[1].bytes.begin() + 7, frames[1].bytes.end() - 1);
            EXPECT_EQ(time, (std::vector<std::uint8_t>{14, 30})) << c.name;
        }
        EXPECT_FALSE(serial_.portHandle.has_value()) << c.name;
        meter_.reset();
    }
}

TEST_F(MeterCommandsTest, DateAndTimeCancelledAtTheDialogSendsNothing)
{
    startMeter();
    // The access password is asked before the dialog, so a cancel there comes after a password was
    // already accepted.
    script_.type(ACCESS, QString()).cancel("Дата и время");
    dateTimeCommand(link_);
    EXPECT_TRUE(script_.messages.empty());
    EXPECT_TRUE(meter_->frames().empty());
}

TEST_F(MeterCommandsTest, EachPasswordCommandSendsItsNewPassword)
{
    struct Case {
        ExchangeOperation operation;
        const char* prompt;
        const char* success;
        std::uint8_t command;
    } cases[] = {
        {ExchangeOperation::PASSWORD_TAXIMETER, "Введите новый пароль таксометра", "Пароль таксометра установлен",
         0x99},
        {ExchangeOperation::PASSWORD_SHIFT, "Введите новый пароль сменного отчета", "Пароль сменного отчета установлен",
         0x9C},
        {ExchangeOperation::PASSWORD_ADMIN, "Введите новый пароль администратора", "Пароль администратора установлен",
         0x98},
    };
    for (const auto& c : cases) {
        // A new simulator for each case: a changed taximeter password would make it refuse the
        // empty access password of the next case.
        startMeter();
        newPassword = {777, 3};  // confirmed before: the repeat must not offer it
        ModalScript script;
        QString repeatOpenedWith;
        QLineEdit::EchoMode repeatEcho = QLineEdit::Normal;
        // Six characters with the value 1234: the leading zeros count as digits, so both the
        // number and the count 6 must reach the meter.
        script.type(c.prompt, QStringLiteral("001234"))
            .on(ModalScript::titled(REPEAT),
                [&](QWidget* w) {
                    // The repeat is filled in by hand, not with type(), so that its field can be
                    // looked at before anything is entered.
                    QLineEdit* field = ModalScript::firstVisibleField(w);
                    repeatOpenedWith = field->text();
                    repeatEcho = field->echoMode();
                    field->setText(QStringLiteral("001234"));
                    ModalScript::clickButton(w, controlName(DialogButton::OK));
                })
            .type(ACCESS, QString())
            .message();
        passwordCommand(link_, c.operation);
        EXPECT_TRUE(script.finished()) << c.prompt;
        EXPECT_TRUE(repeatOpenedWith.isEmpty()) << c.prompt;
        EXPECT_EQ(repeatEcho, QLineEdit::Password) << c.prompt;
        ASSERT_EQ(script.messages.size(), 1u) << c.prompt;
        EXPECT_EQ(script.messages[0], (SeenMessage{c.success, "Ок", QMessageBox::NoIcon}));
        const auto frames = meter_->frames();
        ASSERT_EQ(frames.size(), 1u) << c.prompt;
        // The access password (empty) in the frame's fields, the new one (1234, six characters) as
        // payload; the simulator's log masks both values and the checksum, as the line trace does.
        const std::vector<std::uint8_t> expected{13, c.command, 0, 0, 0, 0, 0, 0, 0, 0x04, 0xD2, 6, 0};
        // With the values masked on both sides, this compares the length 13, the command and the
        // two digit counts, 0 for the access password and 6 for the new one.
        EXPECT_EQ(frames[0].text(), maskedFrameText(expected.data(), expected.size()));
        meter_.reset();
    }
}

TEST_F(MeterCommandsTest, NewTaximeterPasswordIsTheOneTheMeterThenAsksFor)
{
    startMeter();
    // Three commands in one script: the change with its success box, a read with 1234 that ends in
    // a box, and a read with 001234 that shows none.
    script_.type("Введите новый пароль таксометра", QStringLiteral("001234"))
        .type(REPEAT, QStringLiteral("001234"))
        .type(ACCESS, QString())
        .message()
        .type(ACCESS, QStringLiteral("1234"))
        .message()
        .type(ACCESS, QStringLiteral("001234"));
    passwordCommand(link_, ExchangeOperation::PASSWORD_TAXIMETER);
    readCommand(link_);  // the number alone, without its leading zeros, is another password
    readCommand(link_);
    ASSERT_EQ(script_.messages.size(), 2u);
    // The first message is the success of the change, the second the refusal of the shorter entry.
    EXPECT_EQ(script_.messages[1].text, "Неверный пароль доступа");
    // Of the two reads only the last one filled the list.
    EXPECT_EQ(listFills_, 1);
    EXPECT_EQ(documentState.fileName, READ_FROM_METER_NAME);
}

TEST_F(MeterCommandsTest, PasswordCancelledAtTheAccessPromptSendsNothingAndKeepsTheNewOne)
{
    startMeter();
    QString offeredAgain;
    script_.type("Введите новый пароль сменного отчета", QStringLiteral("0042"))
        .type(REPEAT, QStringLiteral("0042"))
        .cancel(ACCESS)
        .on(ModalScript::titled("Введите новый пароль администратора"), [&](QWidget* w) {
            offeredAgain = ModalScript::firstVisibleField(w)->text();
            static_cast<QDialog*>(w)->reject();
        });
    passwordCommand(link_, ExchangeOperation::PASSWORD_SHIFT);
    // The entry 0042 is kept as the value 42 together with its four digits.
    EXPECT_EQ(newPassword.value, 42u);
    EXPECT_EQ(newPassword.digitCount, 4);
    passwordCommand(link_, ExchangeOperation::PASSWORD_ADMIN);
    // The next password command opens with the kept value, shown without its leading zeros.
    EXPECT_EQ(offeredAgain, QStringLiteral("42"));
    EXPECT_TRUE(meter_->frames().empty());
    EXPECT_TRUE(script_.messages.empty());
}

// Two different entries, the number or only its count of digits: the command ends at the
// message, before the access prompt, and the new password confirmed earlier stays.
TEST_F(MeterCommandsTest, NewPasswordTypedDifferentlyTheSecondTimeSendsNothing)
{
    // The pairs differ in the number (1234 and 1243), in the digit count alone (1234 with six
    // digits and with four; 0 with none and with one), or in both.
    const struct {
        const char* first;
        const char* again;
    } cases[] = {{"1234", "1243"}, {"001234", "1234"}, {"", "0"}, {"5", ""}};
    // One simulator serves all the pairs, since nothing may reach it; its log is checked once,
    // after the loop.
    startMeter();
    for (const auto& c : cases) {
        // The value 42 with four digits stands for a password confirmed earlier. It is set again
        // in each round, so a case cannot hide what another one changed.
        newPassword = {42, 4};
        ModalScript script(3000);  // an access prompt would be cancelled, and the script time out
        script.type("Введите новый пароль администратора", QString::fromUtf8(c.first))
            .type(REPEAT, QString::fromUtf8(c.again))
            .message();
        passwordCommand(link_, ExchangeOperation::PASSWORD_ADMIN);
        EXPECT_TRUE(script.finished()) << c.first << " / " << c.again;
        EXPECT_FALSE(script.timedOut()) << c.first << " / " << c.again;
        EXPECT_EQ(script.messages,
                  (std::vector<SeenMessage>{{"Пароли не совпадают", "Ошибка", QMessageBox::Critical}}));
        EXPECT_EQ(newPassword.value, 42u);
        EXPECT_EQ(newPassword.digitCount, 4);
    }
    EXPECT_TRUE(meter_->frames().empty());
}

TEST_F(MeterCommandsTest, NewPasswordCancelledAtTheRepeatSendsNothing)
{
    startMeter();
    script_.type("Введите новый пароль таксометра", QStringLiteral("1234")).cancel(REPEAT);
    passwordCommand(link_, ExchangeOperation::PASSWORD_TAXIMETER);
    // A cancel at the repeat differs from one at the access prompt: the two entries were never
    // found equal, so the record still holds its starting value.
    EXPECT_EQ(newPassword.value, 0u);  // not confirmed, so not kept
    EXPECT_EQ(newPassword.digitCount, 0);
    EXPECT_TRUE(meter_->frames().empty());
    EXPECT_TRUE(script_.messages.empty());
}

// The indicator as drawn: its fill at a corner and the ink of its text somewhere inside.
struct IndicatorLook {
    // Taken near the top left corner, away from the text.
    QColor fill;
    bool hasInk = false;
    QString status;
};

// Builds the step for the link-test window: wait for a verdict, note the look, close the window.
// look is held by reference and must outlive the command that shows the window; ink is copied.
ModalScript::Action lookAtLinkTest(IndicatorLook& look, QColor ink)
{
    return [&look, ink](QWidget* w) {
        // The status turns to "Пищим..." right after the first verdict (the 22nd tick) and keeps it
        // until the next cycle, 55 ticks later.
        auto* status = w->findChild<QLabel*>(controlName(LinkTestControl::STATUS_TEXT));
        // With the real tick of 55 ms the status comes after about 1.2 s and stays for about 3 s,
        // so a look every 20 ms within 5 s is enough. If it never comes, the loop ends and the
        // caller's check of the status fails.
        for (int waited = 0; waited < 5000 && status->text() != QStringLiteral("Пищим..."); waited += 20)
            QTest::qWait(20);
        auto* indicator = w->findChild<QPushButton*>(controlName(LinkTestControl::INDICATOR));
        const QImage image = indicator->grab().toImage();
        // A point just inside the corner, past the outermost pixels.
        look.fill = image.pixelColor(2, 2);
        // One pixel of exactly the ink colour is enough: the edges of drawn letters may be blended
        // with the fill, so the other pixels prove nothing. Both loops stop at the first hit.
        for (int y = 0; y < image.height() && !look.hasInk; ++y)
            for (int x = 0; x < image.width() && !look.hasInk; ++x) look.hasInk = image.pixelColor(x, y) == ink;
        look.status = status->text();
        // The link test goes on cycle after cycle, so the step itself has to close the window for
        // the command to return.
        QTest::keyClick(w, Qt::Key_Escape);
    };
}

TEST_F(MeterCommandsTest, LinkTestGreenWithAMeterAndRedWithout)
{
    struct Case {
        const char* name;
        std::vector<std::string> meter;
        // The text colour changes with the fill, black on green and white on red, so both are
        // given for each case.
        QColor fill, ink;
    } cases[] = {
        {"meter answers", {"--taximeter-password", "007"}, QColor(0, 255, 0), QColor(0, 0, 0)},
        {"meter silent", {"--fault", "no-answer"}, QColor(255, 0, 0), QColor(255, 255, 255)},
    };
    for (const auto& c : cases) {
        startMeter(c.meter);
        IndicatorLook look;
        ModalScript script;
        script.type(ACCESS, QStringLiteral("007"))
            .on(ModalScript::titled("Проверка таксометров"), lookAtLinkTest(look, c.ink));
        linkTestCommand(link_);
        EXPECT_EQ(look.fill, c.fill) << c.name;
        EXPECT_TRUE(look.hasInk) << c.name;
        EXPECT_EQ(look.status, QStringLiteral("Пищим...")) << c.name;
        EXPECT_FALSE(serial_.portHandle.has_value()) << c.name;
        // The second request goes out in the tick that shows "Пищим...", just before Cancel.
        const auto frames = meter_->framesOnceThere(2);
        // Must hold before the two frames are compared by index.
        ASSERT_EQ(frames.size(), 2u) << c.name;
        // The log masks the passwords' values: their counts tell the access password (three digits)
        // from the substitute 847 (count 1).
        EXPECT_EQ(frames[0].text(), "08 70 ** ** ** ** 03 **");
        EXPECT_EQ(frames[1].text(), "08 70 ** ** ** ** 01 **");
        meter_.reset();
    }
}

TEST_F(MeterCommandsTest, LinkTestWithNoPortGoesToThePortMessageAndDialog)
{
    // No port is chosen and no simulator is started, so opening the port is bound to fail.
    portNumber = 0;
    bool portDialogShown = false;
    // The access password is asked first, then comes the message about the port, and after it the
    // dialog to choose another one.
    script_.type(ACCESS, QString()).message().on(ModalScript::titled("COM-порт"), [&](QWidget* w) {
        portDialogShown = true;
        static_cast<QDialog*>(w)->reject();
    });
    linkTestCommand(link_);
    ASSERT_EQ(script_.messages.size(), 1u);
    EXPECT_EQ(script_.messages[0],
              (SeenMessage{"Порт не открывается :-(", "Жалко, но проблемы", QMessageBox::Critical}));
    EXPECT_TRUE(portDialogShown);
    EXPECT_FALSE(serial_.portHandle.has_value());
}

TEST_F(MeterCommandsTest, CancelledAccessPromptSendsNothing)
{
    startMeter();
    // The four commands that take nothing but the link, so they can be called through one
    // variable; passwordCommand needs an operation as well.
    for (auto command : {readCommand, writeCommand, dateTimeCommand, linkTestCommand}) {
        // A new script for each command, so its one step waits for that command's prompt and its
        // messages are that command's own.
        ModalScript script;
        script.cancel(ACCESS);
        command(link_);
        EXPECT_TRUE(script.messages.empty());
    }
    // The simulator ran through all four commands, so an empty log covers them together.
    EXPECT_TRUE(meter_->frames().empty());
    EXPECT_EQ(documentState.fileName, "own.dRk");
}

}  // namespace
}  // namespace taxi
