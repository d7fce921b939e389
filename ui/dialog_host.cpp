#include "ui/dialog_host.h"

#include <QDialog>
#include <QThread>
#include <QTimer>

#include "ui/message_boxes.h"
#include "ui/port_dialog.h"

namespace taxi {

WindowHost dialogHost(QDialog* dialog, QTimer* timer, int& portNumber)
{
    WindowHost host;
    host.setCaption = [](const std::string&) {};
    host.setProgress = [](int) {};
    host.showError = [dialog](const std::string& text, const std::string& caption) {
        showErrorBox(dialog, text, caption);
    };
    host.runPortDialog = [dialog, &portNumber] { return runPortDialog(dialog, portNumber); };
    host.endWindow = [dialog, timer](int result) {
        timer->stop();
        dialog->done(result);
    };
    // The link's pauses block the one thread on purpose: the success ending keeps the full
    // bar on screen for a moment, and the link test lets its verdict show before it beeps.
    host.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    host.startTimer = [timer] { timer->start(); };
    host.stopTimer = [timer] { timer->stop(); };
    host.redrawIndicator = [] {};
    host.setStatusText = [](const std::string&) {};
    return host;
}

}  // namespace taxi
