#include "app/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include "data/window_layout.h"
#include "data/window_title.h"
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

struct ButtonPlace {
    MainWindowControl control;
    const char* text;
    int x, y, width, height;  // dialog units
};

constexpr ButtonPlace TOP_ROW_BUTTONS[] = {
    {MainWindowControl::READ, "Из таксометра", 0, 0, 57, 19},
    {MainWindowControl::WRITE, "В таксометр", 59, 0, 53, 19},
    {MainWindowControl::OPEN_FILE, "Из файла...", 114, 0, 53, 19},
    {MainWindowControl::SAVE_FILE, "В файл...", 168, 0, 53, 19},
    {MainWindowControl::PORT, "COM-порт", 232, 0, 41, 19},
};
constexpr ButtonPlace BOTTOM_ROW_BUTTONS[] = {
    {MainWindowControl::DATE_TIME, "Дата и время", 0, 169, 59, 19},
    {MainWindowControl::TAXIMETER_PASSWORD, "Пароль такс.", 59, 169, 57, 19},
    {MainWindowControl::SHIFT_PASSWORD, "Пароль СО", 116, 169, 56, 19},
    {MainWindowControl::ADMIN_PASSWORD, "Пароль админ.", 172, 169, 58, 19},
    {MainWindowControl::LINK_TEST, "ТЕСТ", 230, 169, 46, 19},
};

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
constexpr Qt::WindowType MAIN_WINDOW_KIND =
#ifdef Q_OS_WIN
    Qt::Dialog;
#else
    Qt::Window;
#endif

}  // namespace

QIcon programIcon()
{
    QIcon icon;
    for (const QString& file : QDir(QStringLiteral(":/taxiprog")).entryList({QStringLiteral("taxiprog-*.png")}))
        icon.addFile(QStringLiteral(":/taxiprog/") + file);
    return icon;
}

// Template 103: 330 x 189 dialog units, "System" 10 pt, resizable, minimise and maximise boxes.
MainWindow::MainWindow()
    : QDialog(nullptr, MAIN_WINDOW_KIND | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint)
{
    setWindowIcon(programIcon());
    setFont(mainWindowFont());
    const DialogControls controls(this);
    resize(controls.units().size(330, 189));
    centreOnScreenWhenShown(this);

    for (const ButtonPlace& b : TOP_ROW_BUTTONS) addButton(b.control, b.text, b.x, b.y, b.width, b.height);
    list_ = controls.add(createDataList(this), QString(), {0, 21, 137, 121});
    // Named OK: it is the OK command, though nothing shows.
    auto* okButton =
        controls.add(new InvisibleButton(this), MainWindowControl::OK, QStringLiteral("OK"), {246, 23, 9, 7});
    okButton->setFocusPolicy(Qt::NoFocus);
    connect(okButton, &QAbstractButton::clicked, this, [this] { routeCommand(MainWindowControl::OK); });
    // The template puts the list before button 1, so the list lies on top of it: once a resize
    // has spread the list under the button, a click there selects a line.
    okButton->stackUnder(list_);
    for (const ButtonPlace& b : BOTTOM_ROW_BUTTONS) addButton(b.control, b.text, b.x, b.y, b.width, b.height);

    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { routeCommand(MainWindowControl::DATA_LIST); });
}

QPushButton* MainWindow::addButton(MainWindowControl control, const char* text, int x, int y, int width, int height)
{
    QPushButton* button = DialogControls(this).button(control, QString::fromUtf8(text), {x, y, width, height});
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
    return {this, [this] { fillDataList(*list_, deviceData); }, [this] { updateTitle(); }};
}

std::unique_ptr<MainWindow> startMainWindow()
{
    if (runPortDialog(nullptr, portNumber) == 0) {
        closePort();
        return nullptr;
    }
    auto window = std::make_unique<MainWindow>();
    window->startUp();
    return window;
}

void MainWindow::startUp()
{
    setDataListFont(*list_);
    measureCharCell();
    fileDialogRecord.owner = this;
    list_->setFocus(Qt::OtherFocusReason);
    loadSettingsOrReset(deviceData, errorReporter());
    fillDataList(*list_, deviceData);
    updateTitle();
    startedUp_ = true;
}

void MainWindow::updateTitle()
{
    setWindowTitle(QString::fromStdString(taxi::windowTitle(documentState, portNumber)));
    const bool enabled = portCommandsEnabled(portNumber);
    for (MainWindowControl control : PORT_COMMANDS) button(control)->setEnabled(enabled);
}

void MainWindow::layoutMainWindow()
{
    const int rowHeight = button(MainWindowControl::READ)->height();
    std::array<int, 5> widths{};
    for (std::size_t i = 0; i < BOTTOM_ROW.size(); ++i) widths[i] = button(BOTTOM_ROW[i])->width();
    const MainWindowLayout layout = mainWindowLayout(width(), height(), rowHeight, widths);
    for (std::size_t i = 0; i < BOTTOM_ROW.size(); ++i) {
        const Placement& place = layout.bottomRow[i];
        button(BOTTOM_ROW[i])->setGeometry(place.x, place.y, place.width, place.height);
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
    closePort();
    if (startedUp_) saveWorkingFileAtExit(deviceData, errorReporter());
    done(0);
}

void MainWindow::routeCommand(MainWindowControl control)
{
    switch (control) {
    case MainWindowControl::READ: readCommand(link()); break;
    case MainWindowControl::WRITE: writeCommand(link()); break;
    case MainWindowControl::OPEN_FILE: openFileCommand(); break;
    case MainWindowControl::SAVE_FILE: saveFileCommand(); break;
    case MainWindowControl::PORT: portCommand(); break;
    case MainWindowControl::DATA_LIST:
    case MainWindowControl::OK: okCommand(); break;
    case MainWindowControl::DATE_TIME: dateTimeCommand(link()); break;
    case MainWindowControl::TAXIMETER_PASSWORD: passwordCommand(link(), ExchangeOperation::PASSWORD_TAXIMETER); break;
    case MainWindowControl::SHIFT_PASSWORD: passwordCommand(link(), ExchangeOperation::PASSWORD_SHIFT); break;
    case MainWindowControl::ADMIN_PASSWORD: passwordCommand(link(), ExchangeOperation::PASSWORD_ADMIN); break;
    case MainWindowControl::LINK_TEST: linkTestCommand(link()); break;
    }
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

// The port dialog has no owner, here as at start-up; only a chosen port changes the title.
void MainWindow::portCommand()
{
    if (runPortDialog(nullptr, portNumber) != 0) updateTitle();
}

}  // namespace taxi
