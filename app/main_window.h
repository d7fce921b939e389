// The main window: the data list and the eleven command buttons, its title, its layout,
// its start-up (the port dialog first) and its exit (the working file saved).
#pragma once

#include <QDialog>

#include "files/settings_file.h"
#include "ui/meter_commands.h"

class QListWidget;
class QPushButton;

namespace taxi {

class MainWindow : public QDialog {
public:
    MainWindow();

    // The start-up before the window shows: the port dialog (no owner). When it ends with 0
    // the port is closed and false is returned: the program ends, nothing loaded or saved.
    // Otherwise the list font, charCell, the working file (or the reset block and its message),
    // the list, the title, and the focus on the list.
    bool startUp();

    void updateTitle();      // title and the enabling of the port commands
    void layoutMainWindow(); // bottom row and list to the client area

    QListWidget* dataList() const { return list_; }
    QPushButton* button(int id) const;
    ErrorReporter errorReporter();
    MainWindowLink link();

    // Esc does nothing in the main window; only the close box ends it.
    void reject() override {}

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* addButton(int id, const char* text, int x, int y, int width, int height);
    void routeCommand(int id);
    void okCommand();
    void openFileCommand();
    void saveFileCommand();
    void portCommand();

    QListWidget* list_ = nullptr;
    bool startedUp_ = false;
    bool closed_ = false;
};

}  // namespace taxi
