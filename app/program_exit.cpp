#include "app/program_exit.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include "app/main_window.h"
#include "files/safe_save.h"

namespace taxi {

namespace {

// Every modal dialog of the program opened from the main window or from a dialog above it,
// so a handful at most; the bound only keeps a dialog that refuses to go from looping.
constexpr int MOST_DIALOGS_OPEN = 16;
constexpr int SWEEP_EVERY_MS = 10;

MainWindow* asMainWindow(QWidget* widget) { return dynamic_cast<MainWindow*>(widget); }

// The dialog on top of the main window, or nothing. The main window runs modally itself.
QWidget* topDialog()
{
    QWidget* top = QApplication::activeModalWidget();
    return top && !asMainWindow(top) ? top : nullptr;
}

// As on Cancel: the exchange and link-test windows stop their timer and close the port.
// A message box has no Cancel button, so it is hidden, which ends its loop the same way.
void endAsOnCancel(QWidget* dialog)
{
    if (auto* asDialog = qobject_cast<QDialog*>(dialog))
        asDialog->reject();
    else
        dialog->close();
    if (dialog->isVisible()) dialog->hide();
}

MainWindow* shownMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (MainWindow* window = asMainWindow(widget); window && window->isVisible()) return window;
    return nullptr;
}

// The nested loops of the dialogs end only once control is back in them; hiding a dialog takes
// it off the modal stack at once, so the next one below is reached in the same call.
void endWhatIsOpen()
{
    for (int i = 0; i < MOST_DIALOGS_OPEN; ++i) {
        QWidget* dialog = topDialog();
        if (!dialog) break;
        endAsOnCancel(dialog);
    }
    if (MainWindow* window = shownMainWindow()) window->close();
}

bool sweeping = false;

constexpr auto UNATTENDED_LOCK_PATIENCE = std::chrono::milliseconds(500);

}  // namespace

bool endingUnattended() { return sweeping; }

std::chrono::milliseconds exitSaveLockPatience() { return sweeping ? UNATTENDED_LOCK_PATIENCE : SAVE_LOCK_PATIENCE; }

void endProgramAsAtCloseBox()
{
    if (sweeping) {
        endWhatIsOpen();
        return;
    }
    // Set before anything closes, so that the main window's exit save already shows no box.
    sweeping = true;
    endWhatIsOpen();
    // The main window may not be shown yet (a start-up message on screen), and dialogs may open
    // while the loops unwind: both are ended as they come, until the program has ended.
    auto* sweep = new QTimer(qApp);
    sweep->setInterval(SWEEP_EVERY_MS);
    QObject::connect(sweep, &QTimer::timeout, [] { endWhatIsOpen(); });
    sweep->start();
}

}  // namespace taxi
