#include "ui/port_dialog.h"

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/port_names.h"
#include "link/port_probe.h"
#include "link/serial_port.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_frames.h"
#include "ui/dialog_units.h"
#include "ui/screen_centring.h"

namespace taxi {

namespace {

// What the operator sees about the device behind a port: a port number only names a device
// on this machine through the working file or the system's list, so show which one it is, and
// when it does not open, why not (in use, no access, gone), which is what the operator can mend.
QString deviceDescription(const SerialLine& line, int n, bool opens, const std::string& failure)
{
    const std::optional<std::string> device = n <= MAX_PORT_NUMBER ? portDeviceName(line, n) : std::nullopt;
    if (!device) return QStringLiteral("нет устройства");
    const QString name = QString::fromStdString(*device);
    if (opens) return name;
    if (failure.empty()) return name + QStringLiteral(" (не открывается)");
    return name + QStringLiteral(" (не открывается: %1)").arg(QString::fromStdString(failure));
}

// While the dialog opens, the system is asked for its list of serial devices once, not once
// for every port that the probe and the tooltips look up: the listing is the slow part.
class DeviceListOnce {
public:
    explicit DeviceListOnce(SerialLine& line) : line_(line), list_(line.backend.listPorts)
    {
        if (!list_) return;
        auto listed = std::make_shared<std::optional<std::vector<ListedPort>>>();
        line_.backend.listPorts = [list = list_, listed] {
            if (!*listed) *listed = list();
            return **listed;
        };
    }
    ~DeviceListOnce() { line_.backend.listPorts = std::move(list_); }
    DeviceListOnce(const DeviceListOnce&) = delete;
    DeviceListOnce& operator=(const DeviceListOnce&) = delete;

private:
    SerialLine& line_;
    std::function<std::vector<ListedPort>()> list_;
};

// Template 131: 153 x 159 dialog units, "MS Sans Serif" 8 pt, a modal frame with a close box.
class PortDialog : public QDialog {
public:
    PortDialog(QWidget* owner, SerialLine& line, int& portNumber)
        : QDialog(owner, MODAL_FRAME), line_(line), portNumber_(portNumber)
    {
        setWindowTitle(QStringLiteral("COM-порт"));
        setAccessibleName(windowTitle());
        setFont(smallDialogFont());
        const DialogControls controls(this);
        setFixedSize(controls.units().size(153, 159));
        centreOnScreenWhenShown(this);

        controls.add(new QGroupBox(this), QString(), {13, 7, 67, 137});

        static constexpr int buttonTops[PORT_BUTTON_COUNT] = {15, 30, 44, 60, 75, 90, 105, 120};
        for (int n = 1; n <= PORT_BUTTON_COUNT; ++n) {
            const QString text = QStringLiteral("COM%1").arg(n);
            QRadioButton* radio =
                controls.add(new QRadioButton(text, this), portButton(n), text, {25, buttonTops[n - 1], 41, 16});
            radio->setLayoutDirection(Qt::RightToLeft);  // text to the left of the button
            radio->setFocusPolicy(Qt::ClickFocus);       // no tab stop: Tab moves between OK and Cancel
            portButtons_[n - 1] = radio;
        }

        ok_ = controls.button(DialogButton::OK, QStringLiteral("OK"), {96, 7, 50, 14});
        ok_->setDefault(true);
        QPushButton* cancel = controls.button(DialogButton::CANCEL, QStringLiteral("Cancel"), {96, 24, 50, 14});
        connect(ok_, &QPushButton::clicked, this, &PortDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &PortDialog::reject);

        ok_->setFocus(Qt::OtherFocusReason);
    }

    void accept() override { done(confirmPortChoice(portNumber_, checkedPort())); }

    // The probe opens each port in turn, which takes its time: it runs as soon as the window has
    // been put on screen, before the window draws itself or takes a key or a click, so what the
    // operator sees first and can choose is the probe's result, but the window shows sooner.
    void setVisible(bool visible) override
    {
        QDialog::setVisible(visible);
        if (!visible || probed_) return;
        probed_ = true;
        const DeviceListOnce listOnce(line_);
        applyProbe(probePorts(line_, portNumber_));
    }

protected:
    // The dialog may be the first window of the run, with no owner: bring it to the front.
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            raise();
            activateWindow();
        });
    }

private:
    void applyProbe(const PortProbe& probe)
    {
        for (int n = 1; n <= PORT_BUTTON_COUNT; ++n) {
            QRadioButton* radio = portButtons_[n - 1];
            const bool opens = probe.enabled[n - 1];
            radio->setEnabled(opens);
            radio->setToolTip(deviceDescription(line_, n, opens, probe.failures[n - 1]));
        }
        if (probe.proposed != 0) portButtons_[probe.proposed - 1]->setChecked(true);
    }

    int checkedPort() const
    {
        int checked = 0;
        for (int n = 1; n <= PORT_BUTTON_COUNT; ++n)
            if (portButtons_[n - 1]->isChecked()) checked = n;
        return checked;
    }

    SerialLine& line_;
    int& portNumber_;
    bool probed_ = false;
    std::array<QRadioButton*, PORT_BUTTON_COUNT> portButtons_{};
    QPushButton* ok_ = nullptr;
};

}  // namespace

int runPortDialog(QWidget* owner, SerialLine& line, int& portNumber)
{
    PortDialog dialog(owner, line, portNumber);
    return dialog.exec();
}

}  // namespace taxi
