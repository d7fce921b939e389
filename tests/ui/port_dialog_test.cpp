/*
 * Runs the modal port dialog under a script and checks what its eight radio buttons show, which
 * port it returns and which it leaves chosen. A fixture method queues the script, opens the
 * dialog, and lets the script copy the button states before it presses the ending button. The
 * tests then assert on that copy and on the fixture's port number, which carries over from one run
 * to the next within a test. Port probing goes against an in-memory line or, outside Windows,
 * against the real backend and pseudo-terminals.
 */
#include "ui/port_dialog.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "link/default_serial_backend.h"
#include "tests/support/modal_script.h"
#include "tests/support/widget_testing.h"
#include "tests/support/memory_line.h"
#include "tests/support/named_ports.h"

namespace taxi {
namespace {

using testing::ModalScript;

struct ButtonState {
    QString text;
    bool enabled;
    bool checked;
    QString toolTip;
};

class PortDialogTest : public ::testing::Test {
protected:
    // Opens the dialog, notes its eight buttons, then ends it with the button `end`.
    int run(DialogButton end, int check = 0)
    {
        // Queued before the dialog opens, because runPortDialog returns only once a button has
        // ended it.
        ModalScript script(5000);
        script.on(ModalScript::titled("COM-порт"), [&](QWidget* w) {
            buttons.clear();
            for (int n = 1; n <= 8; ++n) {
                auto* radio = testing::controlOf<QRadioButton>(w, portButton(n));
                buttons.push_back({radio->text(), radio->isEnabled(), radio->isChecked(), radio->toolTip()});
                // The state is noted first, so `buttons` holds the dialog's own choice and not the
                // test's. The default 0 matches no button, since n starts at 1, and leaves that
                // choice alone.
                if (n == check) radio->setChecked(true);
            }
            if (check == -1)
                for (auto* radio : w->findChildren<QRadioButton*>()) {
                    // Qt does not let the checked button of an exclusive group be unchecked, so
                    // exclusivity goes first.
                    radio->setAutoExclusive(false);
                    radio->setChecked(false);
                }
            ModalScript::clickButton(w, controlName(end));
        });
        const int result = runPortDialog(nullptr, serial, portNumber);
        EXPECT_TRUE(script.finished());
        return result;
    }

    SerialLine serial;   // the line the dialog probes
    int portNumber = 0;  // what the dialog is given and leaves
    std::vector<ButtonState> buttons;
};

class PortDialogOnMemoryLine : public PortDialogTest {
protected:
    PortDialogOnMemoryLine() { serial = line.serialLine(); }
    test::MemoryLine line;
};

TEST_F(PortDialogOnMemoryLine, ButtonsShowTheProbeAndTheDeviceBehindEachPort)
{
    line.busyDevices = {"/dev/ttyUSB2"};  // COM3 held by another program
    // Starting on the busy COM3 forces the probe to move the choice: 3 goes in, COM1 comes up
    // checked.
    portNumber = 3;
    EXPECT_EQ(run(DialogButton::CANCEL), 0);
    ASSERT_EQ(buttons.size(), 8u);
    for (int n = 1; n <= 8; ++n) {
        const ButtonState& b = buttons[n - 1];
        EXPECT_EQ(b.text, QStringLiteral("COM%1").arg(n));
        EXPECT_EQ(b.enabled, n == 1 || n == 2 || n == 4) << n;
        EXPECT_EQ(b.checked, n == 1) << n;
    }
    EXPECT_EQ(buttons[0].toolTip, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(buttons[2].toolTip, QStringLiteral("/dev/ttyUSB2 (не открывается: занят другой программой)"));
    EXPECT_EQ(buttons[6].toolTip, QStringLiteral("нет устройства"));
    // Cancel keeps what the probe made of the earlier choice.
    EXPECT_EQ(portNumber, 1);
    // The probe leaves no device open behind it.
    EXPECT_FALSE(line.openDevice);
}

TEST_F(PortDialogOnMemoryLine, OkGivesTheCheckedPort)
{
    portNumber = 1;
    EXPECT_EQ(run(DialogButton::OK, 4), 4);
    EXPECT_EQ(portNumber, 4);
    // The run before left 4 here, so the zero below shows that OK overwrites the number even with
    // nothing checked.
    EXPECT_EQ(run(DialogButton::OK, -1), 0);  // nothing checked
    EXPECT_EQ(portNumber, 0);
}

TEST_F(PortDialogOnMemoryLine, NoPortAtAllGivesZeroEitherWay)
{
    line.devices.clear();
    for (DialogButton end : {DialogButton::OK, DialogButton::CANCEL}) {
        EXPECT_EQ(run(end), 0);
        for (const ButtonState& b : buttons) EXPECT_FALSE(b.enabled || b.checked) << b.text.toStdString();
        EXPECT_EQ(portNumber, 0);
    }
}

#ifndef _WIN32
// A pseudo-terminal whose far end the test holds; its device path stands for a serial port.
struct Pty {
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // The path stays empty if a step fails, which the test asserts on. ptsname may reuse its
        // buffer, so the name is copied at once.
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) path = ptsname(master);
    }
    ~Pty()
    {
        if (master >= 0) close(master);
    }
    int master = -1;
    std::string path;
};

// The real serial backend: a pty opens, a missing device does not, nor does a pty that
// another program holds locked; the tooltips say why not.
TEST_F(PortDialogTest, RealBackendOpensOnlyAFreePtyAndSaysWhyTheOthersDoNot)
{
    const Pty free, held;
    ASSERT_FALSE(free.path.empty());
    ASSERT_FALSE(held.path.empty());
    // A flock lock belongs to one open of the file, so the backend's own open conflicts with this
    // one even within the same process.
    const int holder = open(held.path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    serial = SerialLine{defaultSerialBackend(),
                        test::namedPorts({{1, "/dev/taxiprog-missing-device"}, {2, free.path}, {3, held.path}}),
                        std::nullopt};

    // No port was chosen beforehand; COM2 is the only one that opens, so plain OK gives 2.
    EXPECT_EQ(run(DialogButton::OK), 2);
    EXPECT_FALSE(buttons[0].enabled);
    EXPECT_TRUE(buttons[1].enabled);
    EXPECT_TRUE(buttons[1].checked);
    EXPECT_FALSE(buttons[2].enabled);
    EXPECT_EQ(buttons[0].toolTip,
              QStringLiteral("/dev/taxiprog-missing-device (не открывается: нет такого устройства)"));
    EXPECT_EQ(buttons[1].toolTip, QString::fromStdString(free.path));
    EXPECT_EQ(buttons[2].toolTip,
              QString::fromStdString(held.path) + QStringLiteral(" (не открывается: занят другой программой)"));
    EXPECT_FALSE(serial.portHandle);
    close(holder);
}
#endif

}  // namespace
}  // namespace taxi
