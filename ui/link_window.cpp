#include "ui/link_window.h"

#include <QPushButton>
#include <QThread>

#include "ui/dialog_controls.h"
#include "ui/message_boxes.h"
#include "ui/port_dialog.h"

namespace taxi {

LinkWindow::LinkWindow(QWidget* owner, Qt::WindowFlags frame, const MeterRecords& records,
                       std::function<void()> portChanged)
    : QDialog(owner, frame)
{
    host_.setCaption = [](const std::string&) {};
    host_.setProgress = [](int) {};
    host_.showError = [this](const std::string& text, const std::string& caption) {
        showErrorBox(this, text, caption);
    };
    // The dialog's probe may change the port even when it is cancelled.
    host_.runPortDialog = [this, &line = records.line, &portNumber = records.portNumber,
                           portChanged = std::move(portChanged)] {
        const int chosen = runPortDialog(this, line, portNumber);
        if (portChanged) portChanged();
        return chosen;
    };
    host_.endWindow = [this](int result) {
        timer_.stop();
        done(result);
    };
    // The link's pauses block the one thread on purpose: the success ending keeps the full
    // bar on screen for a moment, and the link test lets its verdict show before it beeps.
    host_.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    host_.startTimer = [this] { timer_.start(); };
    host_.stopTimer = [this] { timer_.stop(); };
    host_.redrawIndicator = [] {};
    host_.setStatusText = [](const std::string&) {};
}

void LinkWindow::addCancelButton(const DialogControls& controls, QRect place)
{
    QPushButton* cancel = controls.button(DialogButton::CANCEL, QStringLiteral("Cancel"), place);
    connect(cancel, &QPushButton::clicked, this, &LinkWindow::reject);
}

void LinkWindow::tickEvery(int periodMs, std::function<void()> tick)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(periodMs);
    connect(&timer_, &QTimer::timeout, this, std::move(tick));
}

}  // namespace taxi
