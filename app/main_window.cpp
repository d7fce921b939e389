#include "app/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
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
#include "ui/dialog_units.h"
#include "ui/screen_centring.h"
#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"
#include "ui/port_dialog.h"
#include "ui/process_records.h"

namespace taxi {

namespace {

inline constexpr int OK_COMMAND_ID = 1;

// Button 1 of the template: owner-drawn and never drawn, so nothing shows; a click on it is
// the OK command, as Enter is.
class InvisibleButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

struct ButtonPlace {
    int id;
    const char* text;
    int x, y, width, height;  // dialog units
};

constexpr ButtonPlace TOP_ROW[] = {
    {1002, "Из таксометра", 0, 0, 57, 19}, {1003, "В таксометр", 59, 0, 53, 19}, {1004, "Из файла...", 114, 0, 53, 19},
    {1005, "В файл...", 168, 0, 53, 19},   {1006, "COM-порт", 232, 0, 41, 19},
};
constexpr ButtonPlace BOTTOM_ROW[] = {
    {1008, "Дата и время", 0, 169, 59, 19}, {1009, "Пароль такс.", 59, 169, 57, 19}, {1010, "Пароль СО", 116, 169, 56, 19},
    {1011, "Пароль админ.", 172, 169, 58, 19}, {1012, "ТЕСТ", 230, 169, 46, 19},
};

// The cell of the letter "A" in the application's default font, which stands for the system
// font here; the one-line fields of the editors and prompts are sized by it.
void measureCharCell()
{
    const QFontMetrics metrics(QApplication::font());
    charCell = {metrics.horizontalAdvance(QLatin1Char('A')), metrics.height()};
}

}  // namespace

QIcon programIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/taxiprog/taxiprog_icon_16.png"));
    icon.addFile(QStringLiteral(":/taxiprog/taxiprog_icon.png"));
    return icon;
}

// Template 103: 330 x 189 dialog units, "System" 10 pt, resizable, minimise and maximise boxes.
MainWindow::MainWindow()
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint)
{
    setWindowIcon(programIcon());
    setFont(mainWindowFont());
    const DialogUnits units(font());
    resize(units.size(330, 189));
    centreOnScreenWhenShown(this);

    for (const ButtonPlace& b : TOP_ROW) addButton(b.id, b.text, b.x, b.y, b.width, b.height);
    list_ = createDataList(this);
    list_->setGeometry(units.rect(0, 21, 137, 121));
    auto* okButton = new InvisibleButton(this);
    okButton->setObjectName(QString::number(OK_COMMAND_ID));
    okButton->setAccessibleName(QStringLiteral("OK"));  // it is the OK command, though nothing shows
    okButton->setFocusPolicy(Qt::NoFocus);
    okButton->setGeometry(units.rect(246, 23, 9, 7));
    connect(okButton, &QAbstractButton::clicked, this, [this] { routeCommand(OK_COMMAND_ID); });
    // The template puts the list before button 1, so the list lies on top of it: once a resize
    // has spread the list under the button, a click there selects a line.
    okButton->stackUnder(list_);
    for (const ButtonPlace& b : BOTTOM_ROW) addButton(b.id, b.text, b.x, b.y, b.width, b.height);

    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { routeCommand(DATA_LIST_ID); });
}

QPushButton* MainWindow::addButton(int id, const char* text, int x, int y, int width, int height)
{
    const DialogUnits units(font());
    auto* button = new QPushButton(QString::fromUtf8(text), this);
    button->setObjectName(QString::number(id));
    button->setAccessibleName(button->text());
    button->setGeometry(units.rect(x, y, width, height));
    // No default button: Qt would otherwise make the one after the focused list the default.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, id] { routeCommand(id); });
    return button;
}

QPushButton* MainWindow::button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

ErrorReporter MainWindow::errorReporter()
{
    return [this](const std::string& text, const std::string& caption) { showErrorBox(this, text, caption); };
}

MainWindowLink MainWindow::link()
{
    return {this, [this] { fillDataList(*list_); }, [this] { updateTitle(); }};
}

std::unique_ptr<MainWindow> startMainWindow()
{
    if (runPortDialog(nullptr) == 0) {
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
    fillDataList(*list_);
    updateTitle();
    startedUp_ = true;
}

void MainWindow::updateTitle()
{
    setWindowTitle(QString::fromStdString(taxi::windowTitle(documentState, portNumber)));
    const bool enabled = portCommandsEnabled(portNumber);
    for (int id : PORT_COMMAND_IDS) button(id)->setEnabled(enabled);
}

void MainWindow::layoutMainWindow()
{
    const int rowHeight = button(1002)->height();
    std::array<int, 5> widths{};
    for (std::size_t i = 0; i < BOTTOM_ROW_IDS.size(); ++i) widths[i] = button(BOTTOM_ROW_IDS[i])->width();
    const MainWindowLayout layout = mainWindowLayout(width(), height(), rowHeight, widths);
    for (std::size_t i = 0; i < BOTTOM_ROW_IDS.size(); ++i) {
        const Placement& place = layout.bottomRow[i];
        button(BOTTOM_ROW_IDS[i])->setGeometry(place.x, place.y, place.width, place.height);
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
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the focused push button; anywhere else (the list) it is the OK command.
        event->accept();
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()))
            focused->click();
        else
            routeCommand(OK_COMMAND_ID);
        return;
    default:
        QDialog::keyPressEvent(event);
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

void MainWindow::routeCommand(int id)
{
    switch (id) {
    case 1002: readCommand(link()); break;
    case 1003: writeCommand(link()); break;
    case 1004: openFileCommand(); break;
    case 1005: saveFileCommand(); break;
    case 1006: portCommand(); break;
    case DATA_LIST_ID:
    case OK_COMMAND_ID: okCommand(); break;
    case 1008: dateTimeCommand(link()); break;
    case 1009: passwordCommand(link(), ExchangeOperation::PASSWORD_TAXIMETER); break;
    case 1010: passwordCommand(link(), ExchangeOperation::PASSWORD_SHIFT); break;
    case 1011: passwordCommand(link(), ExchangeOperation::PASSWORD_ADMIN); break;
    case 1012: linkTestCommand(link()); break;
    default: break;
    }
}

void MainWindow::okCommand()
{
    editSelectedLine(*list_, this, [this] { updateTitle(); });
}

void MainWindow::openFileCommand()
{
    const std::optional<std::string> path = chooseFileToOpen();
    if (!path) return;
    openFileConfirmed(*path, deviceData, documentState, errorReporter());
    fillDataList(*list_);
    updateTitle();
}

void MainWindow::saveFileCommand()
{
    const std::optional<std::string> path = chooseFileToSave();
    if (!path) return;
    saveFileConfirmed(*path, deviceData, documentState, errorReporter());
    updateTitle();
}

// The port dialog has no owner, here as at start-up; only a chosen port changes the title.
void MainWindow::portCommand()
{
    if (runPortDialog(nullptr) != 0) updateTitle();
}

}  // namespace taxi
