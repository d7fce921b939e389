#include "ui/port_dialog.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "link/qt_serial_backend.h"
#include "tests/commands/modal_script.h"
#include "tests/ui/widget_testing.h"
#include "tests/support/memory_line.h"
#include "tests/support/working_folder.h"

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
    void SetUp() override { portNumber = 0; }
    void TearDown() override { portNumber = 0; }

    // Opens the dialog, notes its eight buttons, then ends it with the button `end` ("1" or "2").
    int run(const char* end, int check = 0)
    {
        ModalScript script(5000);
        script.on(ModalScript::titled("COM-порт"), [&](QWidget* w) {
            buttons.clear();
            for (int n = 1; n <= 8; ++n) {
                auto* radio = w->findChild<QRadioButton*>(QString::number(1013 + n));
                buttons.push_back({radio->text(), radio->isEnabled(), radio->isChecked(), radio->toolTip()});
                if (n == check) radio->setChecked(true);
            }
            if (check == -1)
                for (auto* radio : w->findChildren<QRadioButton*>()) {
                    radio->setAutoExclusive(false);
                    radio->setChecked(false);
                }
            ModalScript::clickButton(w, end);
        });
        const int result = runPortDialog(nullptr);
        EXPECT_TRUE(script.finished());
        return result;
    }

    test::WorkingFolder folder;
    std::vector<ButtonState> buttons;
};

class PortDialogOnMemoryLine : public PortDialogTest {
protected:
    test::MemoryLine line;
    test::InstalledLine installed{line};
};

TEST_F(PortDialogOnMemoryLine, ButtonsShowTheProbeAndTheDeviceBehindEachPort)
{
    line.busyDevices = {"/dev/ttyUSB2"};  // COM3 held by another program
    portNumber = 3;
    EXPECT_EQ(run("2"), 0);
    ASSERT_EQ(buttons.size(), 8u);
    for (int n = 1; n <= 8; ++n) {
        const ButtonState& b = buttons[n - 1];
        EXPECT_EQ(b.text, QStringLiteral("COM%1").arg(n));
        EXPECT_EQ(b.enabled, n == 1 || n == 2 || n == 4) << n;
        EXPECT_EQ(b.checked, n == 1) << n;
    }
    EXPECT_EQ(buttons[0].toolTip, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(buttons[2].toolTip, QStringLiteral("/dev/ttyUSB2 (не открывается)"));
    EXPECT_EQ(buttons[6].toolTip, QStringLiteral("нет устройства"));
    // Cancel keeps what the probe made of the earlier choice.
    EXPECT_EQ(portNumber, 1);
    EXPECT_FALSE(line.openDevice);
}

TEST_F(PortDialogOnMemoryLine, OkGivesTheCheckedPort)
{
    portNumber = 1;
    EXPECT_EQ(run("1", 4), 4);
    EXPECT_EQ(portNumber, 4);
    EXPECT_EQ(run("1", -1), 0);  // nothing checked
    EXPECT_EQ(portNumber, 0);
}

TEST_F(PortDialogOnMemoryLine, NoPortAtAllGivesZeroEitherWay)
{
    line.devices.clear();
    for (const char* end : {"1", "2"}) {
        EXPECT_EQ(run(end), 0);
        for (const ButtonState& b : buttons) EXPECT_FALSE(b.enabled || b.checked) << b.text.toStdString();
        EXPECT_EQ(portNumber, 0);
    }
}

// The real serial backend against a pseudo-terminal that opens and a device that does not exist.
TEST_F(PortDialogTest, RealBackendOpensAPtyAndNotAMissingDevice)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string pty = ptsname(master);
    folder.mapPorts({{1, "/dev/taxiprog-missing-device"}, {2, pty}});
    test::InstalledLine installed(qtSerialBackend());

    EXPECT_EQ(run("1"), 2);
    EXPECT_FALSE(buttons[0].enabled);
    EXPECT_TRUE(buttons[1].enabled);
    EXPECT_TRUE(buttons[1].checked);
    EXPECT_EQ(buttons[1].toolTip, QString::fromStdString(pty));
    EXPECT_FALSE(portHandle);
    close(master);
}

}  // namespace
}  // namespace taxi
