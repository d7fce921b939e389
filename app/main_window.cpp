#include "app/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>

#include "app/program_exit.h"
#include "forms/window_layout.h"
#include "files/exit_save.h"
#include "forms/window_title.h"
#include "link/serial_port.h"
#include "ui/char_cell.h"
#include "ui/data_list_widget.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_units.h"
#include "ui/screen_centring.h"
#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"
#include "ui/port_dialog.h"
#include "ui/process_records.h"
#include "ui/window_command_table.h"

namespace taxi {

namespace {

// Button 1 of the template: owner-drawn and never drawn, so nothing shows; a click on it is
// the OK command, as Enter is.
class InvisibleButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

// The window's own commands, by their controls, with the captions of their buttons (none for
// the list and button OK); the meter commands' come from their rows.
struct OwnCommand {
    MainWindowControl control;
    const char* caption;
    void (MainWindow::*run)();
};

constexpr OwnCommand OWN_COMMANDS[] = {
    {MainWindowControl::OPEN_FILE, "Из файла...", &MainWindow::openFileCommand},
    {MainWindowControl::SAVE_FILE, "В файл...", &MainWindow::saveFileCommand},
    {MainWindowControl::PORT, "COM-порт", &MainWindow::portCommand},
    {MainWindowControl::DATA_LIST, nullptr, &MainWindow::okCommand},
    {MainWindowControl::OK, nullptr, &MainWindow::okCommand},
};

constexpr const OwnCommand* ownCommandOf(MainWindowControl control)
{
    for (const OwnCommand& own : OWN_COMMANDS)
        if (own.control == control) return &own;
    return nullptr;
}

// The caption of a button of the rows: a meter command's, or one of the window's own.
constexpr const char* captionOf(MainWindowControl control)
{
    if (const WindowCommandRow* command = windowCommandOfButton(control)) return command->caption;
    const OwnCommand* own = ownCommandOf(control);
    return own ? own->caption : nullptr;
}

// Whether a button of a row is a meter command's or one of the window's own with a caption
// (looked up without pointers, which a sanitizing build does not compare in a constant).
constexpr bool hasACaption(MainWindowControl control)
{
    for (const WindowCommandRow& command : WINDOW_COMMANDS)
        if (command.button == control) return true;
    for (const OwnCommand& own : OWN_COMMANDS)
        if (own.control == control) return own.caption != nullptr;
    return false;
}

template <std::size_t N>
constexpr bool everyButtonHasACaption(const RowButton (&row)[N])
{
    for (const RowButton& button : row)
        if (!hasACaption(button.control)) return false;
    return true;
}
static_assert(everyButtonHasACaption(TOP_ROW) && everyButtonHasACaption(BOTTOM_ROW),
              "a button of the main window's rows is neither a meter command's nor one of the window's own");

QRect unitsRect(const DialogPlace& place) { return {place.x, place.y, place.width, place.height}; }

// The cell of the letter "A" in the application's default font, which stands for the system
// font here; the one-line fields of the editors and prompts are sized by it.
void measureCharCell()
{
    const QFontMetrics metrics(QApplication::font());
    charCell = {metrics.horizontalAdvance(QLatin1Char('A')), metrics.height()};
}

// Of the dialog kind on Windows, with the same frame and boxes, which come there from the hints
// alone: before Qt creates a top-level window of the plain kind, it asks the graphics adapter
// through Direct3D which screen suits OpenGL. The program draws nothing with OpenGL, and that
// question alone maps the whole 3-D stack (under Wine, Mesa and LLVM: some 90 MB). Elsewhere the
// plain kind, which window managers treat as a program's main window.
LocalTime localTimeNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().year(),   now.date().month(),  now.date().day(),
            now.time().hour(),   now.time().minute(), now.time().second()};
}

constexpr Qt::WindowType MAIN_WINDOW_KIND =
#ifdef Q_OS_WIN
    Qt::Dialog;
#else
    Qt::Window;
#endif

}  // namespace

QIcon programIcon()
{
    // Each picture is given with its size, which its name holds ("taxiprog-48.png"), so none is
    // read before a window asks for it.
    QIcon icon;
    for (const QString& file : QDir(QStringLiteral(":/taxiprog")).entryList({QStringLiteral("taxiprog-*.png")})) {
        const int side = QStringView(file).sliced(9).chopped(4).toInt();
        icon.addFile(QStringLiteral(":/taxiprog/") + file, QSize(side, side));
    }
    return icon;
}

// Template 103: 330 x 189 dialog units, "System" 10 pt, resizable, minimise and maximise boxes.
MainWindow::MainWindow(SerialLine& line, WorkingFile& workingFile)
    : QDialog(nullptr, MAIN_WINDOW_KIND | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint),
      line_(line), workingFile_(workingFile)
{
    setWindowIcon(programIcon());
    setFont(mainWindowFont());
    const DialogControls controls(this);
    resize(controls.units().size(MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT));
    centreOnScreenWhenShown(this);

    // Created in the template's order, which is the order of the Tab key.
    for (const RowButton& button : TOP_ROW) addButton(button.control);
    list_ = controls.add(createDataList(this), QString(), unitsRect(DATA_LIST_PLACE));
    // Named OK: it is the OK command, though nothing shows.
    auto* okButton = controls.add(new InvisibleButton(this), MainWindowControl::OK, QStringLiteral("OK"),
                                  unitsRect(OK_BUTTON_PLACE));
    okButton->setFocusPolicy(Qt::NoFocus);
    connect(okButton, &QAbstractButton::clicked, this, [this] { routeCommand(MainWindowControl::OK); });
    // The template puts the list before button 1, so the list lies on top of it: once a resize
    // has spread the list under the button, a click there selects a line.
    okButton->stackUnder(list_);
    for (const RowButton& button : BOTTOM_ROW) addButton(button.control);

    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { routeCommand(MainWindowControl::DATA_LIST); });
}

QPushButton* MainWindow::addButton(MainWindowControl control)
{
    QPushButton* button =
        DialogControls(this).button(control, QString::fromUtf8(captionOf(control)), unitsRect(*buttonPlace(control)));
    // No default button: Qt would otherwise make the one after the focused list the default.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, control] { routeCommand(control); });
    return button;
}

QPushButton* MainWindow::button(MainWindowControl control) const
{
    return findChild<QPushButton*>(controlName(control));
}

ErrorReporter MainWindow::errorReporter()
{
    return [this](const std::string& text, const std::string& caption) { showErrorBox(this, text, caption); };
}

MainWindowLink MainWindow::link()
{
    return {this, [this] { fillDataList(*list_, deviceData); }, [this] { updateTitle(); }, &line_};
}

std::unique_ptr<MainWindow> startMainWindow(SerialLine& line, WorkingFile& workingFile)
{
    if (runPortDialog(nullptr, line, portNumber) == 0) {
        closePort(line);
        return nullptr;
    }
    auto window = std::make_unique<MainWindow>(line, workingFile);
    window->startUp();
    return window;
}

void MainWindow::startUp()
{
    setDataListFont(*list_);
    measureCharCell();
    fileDialogRecord.owner = this;
    list_->setFocus(Qt::OtherFocusReason);
    loadSettingsOrReset(deviceData, errorReporter(), workingFile_);
    fillDataList(*list_, deviceData);
    updateTitle();
    startedUp_ = true;
}

void MainWindow::updateTitle()
{
    setWindowTitle(QString::fromStdString(taxi::windowTitle(documentState, portNumber)));
    const bool enabled = portCommandsEnabled(portNumber);
    for (const WindowCommandRow& command : WINDOW_COMMANDS)
        if (command.needsPort) button(command.button)->setEnabled(enabled);
}

void MainWindow::layoutMainWindow()
{
    const int rowHeight = button(MainWindowControl::READ)->height();
    std::vector<QPushButton*> bottomRow;
    std::vector<int> widths;
    for (const RowButton& place : BOTTOM_ROW) {
        bottomRow.push_back(button(place.control));
        widths.push_back(bottomRow.back()->width());
    }
    const MainWindowLayout layout = mainWindowLayout(width(), height(), rowHeight, widths);
    for (std::size_t i = 0; i < bottomRow.size(); ++i) {
        const Placement& place = layout.bottomRow[i];
        bottomRow[i]->setGeometry(place.x, place.y, place.width, place.height);
    }
    list_->setGeometry(layout.list.x, layout.list.y, layout.list.width, layout.list.height);
}

// The window opens with the positions of its template; only a change of size lays it out.
void MainWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (event->oldSize().isValid()) layoutMainWindow();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: event->accept(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the focused push button; anywhere else (the list) it is the OK command.
        event->accept();
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()))
            focused->click();
        else
            routeCommand(MainWindowControl::OK);
        return;
    default: QDialog::keyPressEvent(event);
    }
}

// The close box, Alt+F4, the system menu's Close: the port is closed, the working file saved.
void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (closed_) return;
    closed_ = true;
    closePort(line_);
    if (startedUp_) saveAtExit();
    done(0);
}

// A failed exit save leaves the block in a rescue copy, says so on standard error (where a
// signal's sender, or a session's log, reads it) and in the exit status, and, when the operator
// closed the window, in a box as well.
void MainWindow::saveAtExit()
{
    const ExitSave save = saveWorkingFileAtExit(workingFile_, deviceData, localTimeNow(), exitSaveLockPatience());
    if (save.saved) return;
    exitStatus_ = 1;
    std::fputs(("taxiprog: " + exitSaveFailedLine(save) + "\n").c_str(), stderr);
    std::fflush(stderr);
    if (!endingUnattended()) showErrorBox(this, exitSaveFailedText(save), ERROR_CAPTION);
}

void MainWindow::routeCommand(MainWindowControl control)
{
    if (const WindowCommandRow* command = windowCommandOfButton(control))
        runMeterCommand(link(), meterCommand(command->command));
    else if (const OwnCommand* own = ownCommandOf(control))
        (this->*own->run)();
}

void MainWindow::okCommand()
{
    editSelectedLine(*list_, this, {deviceData, documentState, selectedLine}, [this] { updateTitle(); });
}

void MainWindow::openFileCommand()
{
    const std::optional<std::string> path = chooseFileToOpen(documentState.fileName);
    if (!path) return;
    openFileConfirmed(*path, deviceData, documentState, errorReporter());
    fillDataList(*list_, deviceData);
    updateTitle();
}

void MainWindow::saveFileCommand()
{
    const std::optional<std::string> path = chooseFileToSave(documentState.fileName);
    if (!path) return;
    saveFileConfirmed(*path, deviceData, documentState, errorReporter());
    updateTitle();
}

// The port dialog has no owner, here as at start-up. Its probe may change the port even when it
// is cancelled (a port that no longer opens), so the title and the buttons follow it either way.
void MainWindow::portCommand()
{
    runPortDialog(nullptr, line_, portNumber);
    updateTitle();
}

}  // namespace taxi
