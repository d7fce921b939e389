// What the exchange window and the link-test window share: the scaffolding of a window of the
// link. Its Cancel button, Esc and a close request all come to reject(); a precise timer runs the
// window's tick; and the window host is filled the same way for both: the message boxes and the
// port dialog owned by the window, the ending that stops the timer and ends the window with the
// result, the timer's start and stop, and pauses that are real sleeps. A close request is Cancel,
// as in every dialog: QDialog's close event rejects.
#pragma once

#include <QDialog>
#include <QRect>
#include <QTimer>

#include <functional>

#include "link/meter_records.h"
#include "link/window_host.h"

namespace taxi {

class DialogControls;

class LinkWindow : public QDialog {
protected:
    // The port dialog probes records' line and chooses into its portNumber, and portChanged (when
    // given) is called after every run of it, so that what shows the port follows it at once. The
    // caption, progress, indicator and status callbacks of host_ do nothing until the window sets
    // its own.
    LinkWindow(QWidget* owner, Qt::WindowFlags frame, const MeterRecords& records, std::function<void()> portChanged);

    // The Cancel button at place (dialog units). Auto-default, as a dialog's push buttons are:
    // Enter presses Cancel, which has the focus.
    void addCancelButton(const DialogControls& controls, QRect place);

    // Every tick, once the host starts the timer, runs tick; periodMs apart.
    void tickEvery(int periodMs, std::function<void()> tick);

    QTimer timer_;
    WindowHost host_;
};

}  // namespace taxi
