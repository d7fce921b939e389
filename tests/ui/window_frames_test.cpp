// The frames the dialogs ask of the window system: every one of a fixed size, never to be
// resized or maximised, with the modal frame that Windows gives only on the fixed-size hint
// (without it a dialog gets a sizing border there, and its controls stay in a corner when it is
// dragged larger); the exchange window with a caption bar and nothing else.
#include <QDialog>

#include <gtest/gtest.h>

#include <functional>

#include "link/exchange_engine.h"
#include "link/serial_port.h"
#include "tests/support/memory_line.h"
#include "tests/support/modal_script.h"
#include "tests/support/own_records.h"
#include "tests/support/working_folder.h"
#include "link/local_clock.h"
#include "ui/date_time_dialog.h"
#include "ui/exchange_window.h"
#include "ui/link_test_window.h"
#include "ui/password_prompt.h"
#include "ui/port_dialog.h"
#include "ui/tariff_editor.h"
#include "ui/value_editors.h"

namespace taxi {
namespace {

struct Frame {
    Qt::WindowFlags flags;
    QSize minimum, maximum, size;
};

// The frame of the first dialog that run() opens, as it is shown; the dialog is then cancelled.
Frame frameOfOpenedDialog(const std::function<void()>& run)
{
    Frame frame;
    testing::ModalScript script(5000);
    script.on([](QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr; },
              [&](QWidget* w) {
                  frame = {w->windowFlags(), w->minimumSize(), w->maximumSize(), w->size()};
                  static_cast<QDialog*>(w)->reject();
              });
    run();
    return frame;
}

TEST(WindowFrames, EveryDialogHasAFixedModalFrameWithoutSizingOrMaximising)
{
    test::OwnRecords own;  // port 1
    test::WorkingFolder folder;
    test::MemoryLine line;  // ports 1..4 open, no meter: the exchange and the link test go on
    own.serialLine = line.serialLine();
    Exchange exchange;
    LinkTest linkTest;
    const struct {
        const char* window;
        bool systemMenu;  // and with it the close box
        std::function<void()> run;
    } cases[] = {
        {"date/time dialog", true, [] { runDateTimeDialog(nullptr, localClockNow()); }},
        {"link test", true, [&] { runLinkTestWindow(nullptr, linkTest, own.records); }},
        {"exchange window", false,
         [&] {
             prepareExchange(exchange, ExchangeOperation::READ);
             runExchangeWindow(nullptr, exchange, own.records);
         }},
        {"password prompt", true, [&] { runPasswordPrompt(nullptr, own.accessPassword); }},
        {"header-line editor", true, [&] { runHeaderLineEditor(nullptr, own.deviceData, 0); }},
        {"tariff editor", true, [&] { runTariffEditor(nullptr, own.deviceData, 5); }},
        {"port dialog", true, [&] { runPortDialog(nullptr, own.serialLine, own.portNumber); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const Frame frame = frameOfOpenedDialog(c.run);
        EXPECT_EQ(frame.flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_TRUE(frame.flags & Qt::MSWindowsFixedSizeDialogHint);
        EXPECT_FALSE(frame.flags & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(frame.flags & Qt::WindowTitleHint);
        EXPECT_EQ(bool(frame.flags & Qt::WindowSystemMenuHint), c.systemMenu);
        EXPECT_EQ(bool(frame.flags & Qt::WindowCloseButtonHint), c.systemMenu);
        EXPECT_FALSE(frame.size.isEmpty());
        EXPECT_EQ(frame.minimum, frame.size);
        EXPECT_EQ(frame.maximum, frame.size);
    }
    closePort(own.serialLine);
}

}  // namespace
}  // namespace taxi
