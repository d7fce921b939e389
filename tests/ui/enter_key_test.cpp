// The Enter key in every dialog: it presses the push button that has the focus, and the
// default button (OK) when the focus is on a field or a radio button.
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "data/data_list.h"
#include "data/device_data.h"
#include "link/exchange_engine.h"
#include "link/request_frame.h"
#include "link/serial_port.h"
#include "tests/support/modal_script.h"
#include "tests/support/memory_line.h"
#include "tests/support/own_records.h"
#include "link/local_clock.h"
#include "ui/date_time_dialog.h"
#include "ui/exchange_window.h"
#include "ui/link_test_window.h"
#include "ui/one_field_dialog.h"
#include "ui/password_prompt.h"
#include "ui/port_dialog.h"
#include "ui/tariff_editor.h"

namespace taxi {
namespace {

struct EnterCase {
    const char* dialog;
    std::function<int()> run;  // opens the dialog modally; its result
    QString focused;           // the control that has the focus when Enter is pressed
    int result;                // what the dialog ends with
};

// What became of the dialog that opened while run() ran.
struct AfterEnter {
    bool endedByEnter = false;
    int result = -2;
};

// Waits for the dialog and for its own first focus, moves the focus to `focused`, presses Enter
// through the dialog's window as the platform delivers a key, and notes whether that ended it.
// A dialog that Enter leaves open is cancelled by the script's watchdog, so a fault fails the
// test and never hangs it.
AfterEnter pressEnter(const EnterCase& c)
{
    AfterEnter after;
    testing::ModalScript script(1000);
    script.on([](QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr; },
              [&](QWidget* w) {
                  QApplication::processEvents();  // the dialog's queued first focus comes first
                  QWidget* target = w->findChild<QWidget*>(c.focused);
                  ASSERT_TRUE(target);
                  target->setFocus(Qt::TabFocusReason);
                  QTest::keyClick(w->windowHandle(), Qt::Key_Return);
                  after.endedByEnter = !w->isVisible();
              });
    after.result = c.run();
    EXPECT_TRUE(script.finished()) << "no dialog opened";
    return after;
}

class EnterKey : public ::testing::Test, public test::OwnRecords {
protected:
    void SetUp() override
    {
        setExchangeTickPeriodForTest(0);
        // A meter that answers, so an exchange left running would end with success, not 0.
        line.meter = [](const test::Bytes&) { return test::replyWithCode(ReplyCode::SETTINGS_FOLLOW); };
        serialLine = line.serialLine();
    }
    void TearDown() override { closePort(serialLine); }

    test::MemoryLine line;  // ports 1..4 open
    QWidget owner;
    Exchange exchange;
    LinkTest linkTest;
};

TEST_F(EnterKey, PressesTheFocusedButtonOrTheDefaultOne)
{
    const auto dateTime = [this] { return runDateTimeDialog(&owner, localClockNow()) ? 1 : 0; };
    const auto prompt = [this] { return runPasswordPrompt(&owner, accessPassword) ? 1 : 0; };
    const auto tariff = [this] { return runTariffEditor(&owner, deviceData, 5) ? 1 : 0; };
    const auto port = [this] { return runPortDialog(nullptr, serialLine, portNumber); };
    const auto exchangeWindow = [this] {
        prepareExchange(exchange, ExchangeOperation::READ);
        return runExchangeWindow(&owner, exchange, records).ending == ExchangeEnding::SUCCESS ? -1 : 0;
    };
    const auto linkTestWindow = [this] { return runLinkTestWindow(&owner, linkTest, records); };
    const QString ok = controlName(DialogButton::OK);
    const QString cancel = controlName(DialogButton::CANCEL);
    const EnterCase cases[] = {
        {"date and time", dateTime, controlName(DateTimeControl::DAY_FIELD), 1},
        {"date and time", dateTime, ok, 1},
        {"date and time", dateTime, cancel, 0},  // no clock is sent that the operator cancelled
        {"one-field prompt", prompt, controlName(OneFieldControl::NUMBER_FIELD), 1},
        {"one-field prompt", prompt, ok, 1},
        {"one-field prompt", prompt, cancel, 0},
        {"tariff editor", tariff, controlName(amountField(2)), 1},
        {"tariff editor", tariff, ok, 1},
        {"tariff editor", tariff, cancel, 0},
        {"port dialog", port, controlName(portButton(1)), 1},  // the proposed port
        {"port dialog", port, ok, 1},
        {"port dialog", port, cancel, 0},
        {"exchange window", exchangeWindow, cancel, 0},  // its only button
        {"link test", linkTestWindow, cancel, 0},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + ", focus on " + c.focused.toStdString());
        portNumber = 1;
        const AfterEnter after = pressEnter(c);
        EXPECT_TRUE(after.endedByEnter);
        EXPECT_EQ(after.result, c.result);
    }
}

}  // namespace
}  // namespace taxi
