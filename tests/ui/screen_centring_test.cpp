// Where the windows that their templates centre on the screen appear, on a desk of two
// screens: on the screen of their owner, or on the primary one when they have none.
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "data/data_list.h"
#include "data/device_data.h"
#include "link/exchange_engine.h"
#include "link/serial_port.h"
#include "tests/support/modal_script.h"
#include "tests/support/own_records.h"
#include "tests/support/memory_line.h"
#include "link/local_clock.h"
#include "ui/date_time_dialog.h"
#include "ui/exchange_window.h"
#include "ui/link_test_window.h"
#include "ui/message_boxes.h"
#include "ui/password_prompt.h"
#include "ui/port_dialog.h"
#include "ui/tariff_editor.h"
#include "ui/value_editors.h"

namespace taxi {
namespace {

// The offscreen platform with two screens side by side; the left one, first, is the primary.
class TwoScreens : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        const QString config = folder_.filePath(QStringLiteral("screens.json"));
        std::ofstream(config.toStdString()) << R"({"screens": [
            {"name": "left", "x": 0, "y": 0, "width": 1024, "height": 768},
            {"name": "right", "x": 1024, "y": 0, "width": 1280, "height": 1024}]})";
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    QTemporaryDir folder_;
    int argc_ = 1;
    char name_[16] = "centring_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new TwoScreens);

QScreen* screenNamed(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name)) return screen;
    return nullptr;
}

// The frame of the first modal window that run() opens; the window is then cancelled.
QRect frameOfOpenedWindow(const std::function<void()>& run)
{
    QRect frame;
    testing::ModalScript script(5000);
    script.on([](QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr; },
              [&](QWidget* w) {
                  frame = w->frameGeometry();
                  static_cast<QDialog*>(w)->reject();
              });
    run();
    return frame;
}

// Within a pixel or two: integer halves of odd sizes.
void expectCentredOn(const QRect& frame, const QScreen* screen)
{
    ASSERT_FALSE(frame.isNull()) << "no window opened";
    const QPoint offset = frame.center() - screen->availableGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2)
        << "frame at " << frame.x() << "," << frame.y() << " size " << frame.width() << "x" << frame.height()
        << ", centre off by " << offset.x() << "," << offset.y();
}

class ScreenCentring : public ::testing::Test, public test::OwnRecords {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        setExchangeTickPeriodForTest(0);
        // The owner in the far corner of the right screen, so that its middle is nobody's centre.
        owner.setGeometry(1100, 40, 300, 200);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        ASSERT_EQ(owner.screen(), screenNamed("right"));
        QCursor::setPos(screenNamed("right")->geometry().center());
        serialLine = line.serialLine();
    }
    void TearDown() override { closePort(serialLine); }

    test::MemoryLine line;  // ports 1..4 open, no meter: the exchange and the link test go on
    QWidget owner;
    Exchange exchange;
    LinkTest linkTest;
};

TEST_F(ScreenCentring, OwnedWindowsAreCentredOnTheirOwnersScreen)
{
    const struct {
        const char* window;
        std::function<void()> run;
    } cases[] = {
        {"exchange window",
         [this] {
             prepareExchange(exchange, ExchangeOperation::READ);
             runExchangeWindow(&owner, exchange, records);
         }},
        {"link test", [this] { runLinkTestWindow(&owner, linkTest, records); }},
        {"header-line editor", [this] { runHeaderLineEditor(&owner, deviceData, 0); }},
        {"tariff editor", [this] { runTariffEditor(&owner, deviceData, 5); }},
        {"switch-on time editor", [this] { runSwitchOnTimeEditor(&owner, deviceData, 14); }},
        {"pulses editor", [this] { runNumberEditor(&owner, deviceData, 16); }},
        {"password prompt", [this] { runPasswordPrompt(&owner, accessPassword); }},
        {"date/time dialog", [this] { runDateTimeDialog(&owner, localClockNow()); }},
        {"port dialog of an exchange", [this] { runPortDialog(&owner, serialLine, portNumber); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        expectCentredOn(frameOfOpenedWindow(c.run), screenNamed("right"));
    }
}

// Also while the mouse is on the other screen.
TEST_F(ScreenCentring, WindowsWithoutOwnerAreCentredOnThePrimaryScreen)
{
    expectCentredOn(frameOfOpenedWindow([this] { runPortDialog(nullptr, serialLine, portNumber); }),
                    QGuiApplication::primaryScreen());

    WorkingFile workingFile;  // never loaded nor saved: the window is not started up
    MainWindow window(serialLine, workingFile);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    expectCentredOn(window.frameGeometry(), QGuiApplication::primaryScreen());
}

// A message box is centred on its owner, as the platform's are; one whose owner is not on screen
// yet (the working file's load failure at start-up) on the screen the owner is placed on.
TEST_F(ScreenCentring, MessageBoxesAreCentredOnTheirOwner)
{
    const QRect shownOwner = frameOfOpenedWindow([this] { showErrorBox(&owner, "Сообщение\nв две строки", "Ошибка"); });
    ASSERT_FALSE(shownOwner.isNull());
    const QPoint offset = shownOwner.center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << "centre off by " << offset.x() << "," << offset.y();

    QWidget hidden;
    hidden.setGeometry(1100, 40, 300, 200);
    expectCentredOn(frameOfOpenedWindow([&] { showErrorBox(&hidden, "Сообщение", "Ошибка"); }), screenNamed("right"));
    WorkingFile workingFile;                       // never loaded nor saved: the window is not started up
    MainWindow starting(serialLine, workingFile);  // not shown yet: it will be centred on the primary screen
    expectCentredOn(frameOfOpenedWindow([&] { showErrorBox(&starting, "Сообщение", "Ошибка"); }),
                    QGuiApplication::primaryScreen());
}

}  // namespace
}  // namespace taxi
