// The main window: the data list and the eleven command buttons, its title, its layout,
// its start-up (the port dialog first) and its exit (the working file saved).
#pragma once

#include <QDialog>

#include <memory>

#include "forms/main_window_controls.h"
#include "files/settings_file.h"
#include "link/serial_port.h"
#include "ui/meter_commands.h"

class QIcon;
class QListWidget;
class QPushButton;

namespace taxi {

class MainWindow : public QDialog {
public:
    // Every command that talks to the meter runs on line; the start-up loads workingFile and the
    // exit saves it. The program's entry made both.
    MainWindow(SerialLine& line, WorkingFile& workingFile);

    // The start-up once a port is chosen, before the window shows: the list font, charCell,
    // the owner of the file dialogs, the focus on the list, the working file (or the reset
    // block and its message), the list, the title. From then on closing saves the working file.
    void startUp();

    void updateTitle();       // title and the enabling of the port commands
    void layoutMainWindow();  // bottom row and list to the client area

    QListWidget* dataList() const { return list_; }
    QPushButton* button(MainWindowControl control) const;
    ErrorReporter errorReporter();
    MainWindowLink link();

    // Esc does nothing in the main window; only the close box ends it.
    void reject() override {}

    // The program's exit status once the window has closed: 1 when the working file did not
    // take the block at exit (it is then in a rescue copy, or a message says why not), else 0.
    int exitStatus() const { return exitStatus_; }

    // The window's own commands, which its controls route to; the meter commands run from their rows.
    void okCommand();
    void openFileCommand();
    void saveFileCommand();
    void portCommand();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* addButton(MainWindowControl control);
    void routeCommand(MainWindowControl control);
    void saveAtExit();

    SerialLine& line_;
    WorkingFile& workingFile_;
    QListWidget* list_ = nullptr;
    bool startedUp_ = false;
    bool closed_ = false;
    int exitStatus_ = 0;
};

// The window icon, a picture of our own, in each size it is made in from 16 to 256 px.
QIcon programIcon();

// The program's start: the port dialog with no owner, probing line, then, only when it gave a
// port, the main window built on line and workingFile and started. Nothing when the dialog ended
// with 0: the port is closed and the working file neither loaded nor saved. (The window is built
// after the dialog so that the dialog is on screen the sooner; it shows nothing of the window
// either way.)
std::unique_ptr<MainWindow> startMainWindow(SerialLine& line, WorkingFile& workingFile);

}  // namespace taxi
