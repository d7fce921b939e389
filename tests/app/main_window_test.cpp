#include "ui/process_records.h"
#include "app/main_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "data/data_list.h"
#include "data/device_data.h"
#include "forms/window_title.h"
#include "files/paths.h"
#include "tests/support/file_dialog_driving.h"
#include "tests/support/fixtures.h"
#include "tests/support/fresh_process_records.h"
#include "tests/support/modal_script.h"
#include "tests/support/widget_testing.h"
#include "tests/support/memory_line.h"
#include "tests/support/working_folder.h"
#include "ui/char_cell.h"
#include "ui/dialog_units.h"
#include "ui/file_dialogs.h"

namespace taxi {
namespace {

using testing::ModalScript;

// Finds the file dialog by its type, so the scripts do not depend on its caption.
bool isFileDialog(QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }

// A working file whose first header line is "Такси" (code page 866) and whose pulse count is 1000.
const std::string WORKING_FILE = test::settingsFileFixture();

// Its list line 0: the header line keeps its padding to 24 characters.
QString firstLineOfWorkingFile() { return QStringLiteral("01.     Клише 1:Такси") + QString(19, QLatin1Char(' ')); }

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        charCell = {};
        prepareFileDialogs(folder.working.startupDirectory);
    }

    // Start-up with the button `portDialogButton` of the port dialog; notes what was on screen
    // while the dialog was up.
    std::unique_ptr<MainWindow> startUp(DialogButton portDialogButton = DialogButton::OK)
    {
        ModalScript script(5000);
        script.on(ModalScript::titled("COM-порт"), [&](QWidget* w) {
            mainWindowShownDuringPortDialog = false;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (dynamic_cast<MainWindow*>(top) && top->isVisible()) mainWindowShownDuringPortDialog = true;
            pulsesDuringPortDialog = deviceData.pulsesPerKm;
            ModalScript::clickButton(w, controlName(portDialogButton));
        });
        script.message();  // a load failure, if there is one
        std::unique_ptr<MainWindow> window = startMainWindow(serial, folder.working);
        messages = script.messages;
        return window;
    }

    static QString title(const MainWindow& window) { return window.windowTitle(); }
    // Built from the records as they are now, so comparing it with title() shows whether the
    // window has followed them. Tests that check the wording itself spell the title out instead.
    static QString expectedTitle() { return QString::fromStdString(windowTitle(documentState, portNumber)); }

    test::FreshProcessRecords records;
    test::WorkingFolder folder;
    test::MemoryLine line;  // ports 1..4 all open
    SerialLine serial = line.serialLine();
    bool mainWindowShownDuringPortDialog = true;
    int pulsesDuringPortDialog = -1;
    std::vector<testing::SeenMessage> messages;
};

// Two ways to end at the dialog: OK with no port to choose, and Cancel with one present. Both must
// give a null window, no MainWindow even hidden, no open device and an untouched working file.
TEST_F(MainWindowTest, StartUpEndedAtThePortDialogShowsNothingAndLeavesTheWorkingFile)
{
    struct Case {
        bool anyPort;
        DialogButton button;
    };
    for (const Case& c : {Case{false, DialogButton::OK}, Case{true, DialogButton::CANCEL}}) {
        folder.writeWorkingFile(WORKING_FILE);
        if (!c.anyPort) line.devices.clear();
        EXPECT_FALSE(startUp(c.button));
        for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(dynamic_cast<MainWindow*>(top));
        EXPECT_EQ(test::readBytes(folder.workingFile()), WORKING_FILE);
        // The file says 1000, so 0 proves it was not read.
        EXPECT_EQ(deviceData.pulsesPerKm, 0);  // nothing loaded
        EXPECT_FALSE(line.openDevice);
        // The first case emptied the device list; the second needs a port, so that Cancel is the
        // only reason for its ending.
        line.devices = {"/dev/ttyUSB0"};
    }
}

TEST_F(MainWindowTest, StartUpRunsThePortDialogFirstThenLoadsFillsAndTitles)
{
    folder.writeWorkingFile(WORKING_FILE);
    const auto window = startUp();
    ASSERT_TRUE(window);
    EXPECT_FALSE(mainWindowShownDuringPortDialog);
    // The file holds 1000, so 0 during the dialog and 1000 after it fix the order of the two
    // steps.
    EXPECT_EQ(pulsesDuringPortDialog, 0);  // the working file is loaded after the dialog
    EXPECT_EQ(deviceData.pulsesPerKm, 1000);
    EXPECT_TRUE(messages.empty());
    // Rows count from 0 while the labels count from 1: row 16 is the line labelled 17, the pulse
    // count, and the last one.
    ASSERT_EQ(window->dataList()->count(), 17);
    EXPECT_EQ(window->dataList()->item(0)->text(), firstLineOfWorkingFile());
    EXPECT_EQ(window->dataList()->item(16)->text().toStdString(), *dataListLineText(deviceData, 16));
    EXPECT_EQ(portNumber, 1);
    EXPECT_EQ(title(*window), QStringLiteral("Таксометр \"Ловента-7Н\"-(COM1)      ver2.0"));
    EXPECT_EQ(window->dataList()->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    // The expected cell is measured afresh from the application font, not written as pixels, since
    // fonts differ between machines.
    const QFontMetrics metrics(QApplication::font());
    EXPECT_EQ(charCell.width, metrics.horizontalAdvance(QLatin1Char('A')));
    EXPECT_EQ(charCell.height, metrics.height());
    EXPECT_EQ(fileDialogRecord.owner, window.get());

    window->show();
    // Focus can arrive only once the window is on screen, and later than show(), hence the two
    // waits.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->dataList()->hasFocus(); }, 2000));
}

TEST_F(MainWindowTest, AWorkingFileThatFailsToLoadIsReportedAndLeavesTheListAllZero)
{
    folder.writeWorkingFile("[COMMON]\r\nmask1=no marker\r\nPULS=900\r\n");
    const auto window = startUp();
    ASSERT_TRUE(window);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              loadFailedText(folder.workingFile(), "ключ mask1: нет знака «!» в начале строки клише") +
                  "\nПрежний файл сохранен как «" + displayPath(workingFileBackupPath(folder.working)) + "»");
    EXPECT_EQ(messages[0].caption, "Ошибка");
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(window->dataList()->item(16)->text(), QStringLiteral("17.    Импульсов на км: 0"));
}

TEST_F(MainWindowTest, PortCommandsAreEnabledOnlyWithAPort)
{
    using enum MainWindowControl;
    const auto window = startUp();
    ASSERT_TRUE(window);
    for (MainWindowControl control : {READ, WRITE, OPEN_FILE, SAVE_FILE, PORT, DATE_TIME, TAXIMETER_PASSWORD,
                                      SHIFT_PASSWORD, ADMIN_PASSWORD, LINK_TEST})
        EXPECT_TRUE(window->button(control)->isEnabled()) << controlId(control);

    // The port is taken away in the record alone, so it is updateTitle that has to bring the
    // buttons into line as well as the title.
    portNumber = 0;
    window->updateTitle();
    for (MainWindowControl control : {READ, WRITE, DATE_TIME, TAXIMETER_PASSWORD, SHIFT_PASSWORD, ADMIN_PASSWORD})
        EXPECT_FALSE(window->button(control)->isEnabled()) << controlId(control);
    // These four stay usable without a port: the file commands and the link test do not depend on
    // one being chosen, and the port button is the way to choose one.
    for (MainWindowControl control : {OPEN_FILE, SAVE_FILE, PORT, LINK_TEST})
        EXPECT_TRUE(window->button(control)->isEnabled()) << controlId(control);
    EXPECT_TRUE(window->dataList()->isEnabled());
    EXPECT_EQ(title(*window), QStringLiteral("Таксометр \"Ловента-7Н\" - порт не выбран      ver2.0"));
}

// The dialog's probe changes the port even when it is cancelled (a port that no longer opens is
// cleared, the lowest that opens proposed): the title and the buttons follow it however it ends.
TEST_F(MainWindowTest, PortButtonTheTitleFollowsThePortHoweverTheDialogEnds)
{
    const auto window = startUp();
    ASSERT_TRUE(window);
    window->show();

    line.busyDevices = {"/dev/ttyUSB0"};  // COM1 gone: the dialog proposes COM2, then is cancelled
    ModalScript cancelled(5000);
    cancelled.cancel("COM-порт");
    window->button(MainWindowControl::PORT)->click();
    EXPECT_TRUE(cancelled.finished());
    EXPECT_EQ(portNumber, 2);
    EXPECT_EQ(title(*window), QStringLiteral("Таксометр \"Ловента-7Н\"-(COM2)      ver2.0"));

    line.busyDevices = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3"};  // no port opens
    ModalScript none(5000);
    none.cancel("COM-порт");
    window->button(MainWindowControl::PORT)->click();
    EXPECT_EQ(portNumber, 0);
    EXPECT_EQ(title(*window), QStringLiteral("Таксометр \"Ловента-7Н\" - порт не выбран      ver2.0"));
    EXPECT_FALSE(window->button(MainWindowControl::READ)->isEnabled());

    line.busyDevices.clear();
    ModalScript confirmed(5000);
    confirmed.on(ModalScript::titled("COM-порт"),
                 [](QWidget* w) { ModalScript::clickButton(w, controlName(DialogButton::OK)); });
    window->button(MainWindowControl::PORT)->click();
    EXPECT_EQ(title(*window), QStringLiteral("Таксометр \"Ловента-7Н\"-(COM1)      ver2.0"));
    EXPECT_TRUE(window->button(MainWindowControl::READ)->isEnabled());
}

// The port dialog of a failed open changes the port the exchange then runs on: the title names
// that port at once, not the one that failed, even when the read then fails.
TEST_F(MainWindowTest, TheTitleFollowsThePortChosenAfterAFailedOpen)
{
    line.busyDevices = {"/dev/ttyUSB0"};  // the start-up proposes COM2
    const auto window = startUp();
    ASSERT_TRUE(window);
    window->show();
    ASSERT_EQ(portNumber, 2);
    line.busyDevices = {"/dev/ttyUSB1"};  // now COM2 does not open, COM1 does
    line.meter = [](const test::Bytes&) { return test::replyWithCode(ReplyCode::INVALID_DATA); };

    QString titleAtTheOutcome;
    ModalScript script(10000);
    script.type("Введите пароль доступа", QString())
        .message()  // "Порт не открывается :-("
        .on(ModalScript::titled("COM-порт"),
            [](QWidget* w) { ModalScript::clickButton(w, controlName(DialogButton::OK)); })
        .on(ModalScript::isMessageBox, [&](QWidget* w) {
            titleAtTheOutcome = title(*window);
            static_cast<QMessageBox*>(w)->accept();
        });
    window->button(MainWindowControl::READ)->click();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(portNumber, 1);
    ASSERT_EQ(line.writes.size(), 1u);
    EXPECT_EQ(line.writes[0].device, "/dev/ttyUSB0") << "the read ran on COM1";
    EXPECT_EQ(titleAtTheOutcome, QStringLiteral("Таксометр \"Ловента-7Н\"-(COM1)      ver2.0"));
    EXPECT_EQ(title(*window), titleAtTheOutcome);
}

// Template 103's controls in dialog units, as the window must open with them: the places come
// from the rows of buttons, and this is what they must add up to.
TEST_F(MainWindowTest, EveryControlOpensAtItsTemplatePlace)
{
    struct Case {
        MainWindowControl control;
        QRect place;  // dialog units
    };
    using enum MainWindowControl;
    const Case cases[] = {
        {READ, {0, 0, 57, 19}},
        {WRITE, {59, 0, 53, 19}},
        {OPEN_FILE, {114, 0, 53, 19}},
        {SAVE_FILE, {168, 0, 53, 19}},
        {PORT, {232, 0, 41, 19}},
        {DATA_LIST, {0, 21, 137, 121}},
        {OK, {246, 23, 9, 7}},
        {DATE_TIME, {0, 169, 59, 19}},
        {TAXIMETER_PASSWORD, {59, 169, 57, 19}},
        {SHIFT_PASSWORD, {116, 169, 56, 19}},
        {ADMIN_PASSWORD, {172, 169, 58, 19}},
        {LINK_TEST, {230, 169, 46, 19}},
    };
    const auto window = startUp();
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const DialogUnits units(mainWindowFont());
    EXPECT_EQ(window->size(), units.size(330, 189));
    for (const Case& c : cases) {
        const QWidget* control = c.control == DATA_LIST ? window->dataList()
                                                          : window->findChild<QWidget*>(controlName(c.control));
        ASSERT_NE(control, nullptr) << controlId(c.control);
        EXPECT_EQ(control->geometry(),
                  units.rect(c.place.x(), c.place.y(), c.place.width(), c.place.height()))
            << controlId(c.control);
    }
}

TEST_F(MainWindowTest, OpensWithTheTemplatePositionsAndLaysOutOnResize)
{
    const auto window = startUp();
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Positions are given in dialog units, which depend on the font, so they are converted with
    // the window's own font before being compared with pixels.
    const DialogUnits units(mainWindowFont());
    EXPECT_EQ(window->dataList()->geometry(), units.rect(0, 21, 137, 121));

    // The read button's height is changed before the window's, so that the new layout has to
    // reckon with it. In a window 400 high, rows of 30 put the bottom row at 400 - 30 = 370 and
    // leave the list 400 - 30 - 30 = 340, starting at 30.
    window->button(MainWindowControl::READ)->resize(window->button(MainWindowControl::READ)->width(), 30);
    window->resize(600, 400);
    // A resize may take effect later than the call, so geometry is read only after the window
    // reports the new size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(600, 400); }, 2000));
    // x adds up the widths so far: each button has to begin exactly where the one before it ends,
    // with no gap.
    int x = 0;
    using enum MainWindowControl;
    for (MainWindowControl control : {DATE_TIME, TAXIMETER_PASSWORD, SHIFT_PASSWORD, ADMIN_PASSWORD, LINK_TEST}) {
        const QRect place = window->button(control)->geometry();
        EXPECT_EQ(place.topLeft(), QPoint(x, 370)) << controlId(control);
        EXPECT_EQ(place.height(), 30) << controlId(control);
        x += place.width();
    }
    EXPECT_EQ(window->button(MainWindowControl::LINK_TEST)->width(), units.x(46));  // each keeps its width
    EXPECT_EQ(window->dataList()->geometry(), QRect(0, 30, 600, 340));
    EXPECT_EQ(window->button(MainWindowControl::OPEN_FILE)->geometry(),
              units.rect(114, 0, 53, 19));  // the top row stays
}

// The one drawing is made into every size at build time: from a title bar's 16 px to the 256 px of
// a large view, each as sharp as its size allows.
TEST_F(MainWindowTest, TheWindowIconComesInEverySizeFrom16To256)
{
    const auto window = startUp();
    ASSERT_TRUE(window);
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    // Asks only that these sizes be present; further ones do no harm.
    for (int side : {16, 24, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}

// The list lies on top of button 1, as in the template: once a resize has spread the list under
// the button's spot, a click there selects the line under it instead of editing the selected one.
TEST_F(MainWindowTest, AfterAResizeAClickOnButton1sSpotSelectsTheLineUnderIt)
{
    const auto window = startUp();
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->resize(600, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(600, 400); }, 2000));
    QListWidget* list = window->dataList();
    list->setCurrentRow(16);  // the pulses line, whose editor a click on button 1 would open

    ModalScript noEditor(200);  // an editor that opens is cancelled, and noted as unexpected
    // The spot is in window coordinates, as the click on the window handle needs; below it is
    // mapped to the viewport, because indexAt works in the viewport's own.
    const QPoint spot = window->findChild<QAbstractButton*>(controlName(MainWindowControl::OK))->geometry().center();
    // Through the window, as the platform delivers a click, so the control on top takes it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, spot);
    QApplication::processEvents();

    EXPECT_FALSE(noEditor.timedOut()) << "the click opened an editor";
    const int under = list->indexAt(list->viewport()->mapFrom(window.get(), spot)).row();
    // indexAt gives row -1 over blank space, so this makes sure a real line lies under the spot
    // before the rows are compared.
    EXPECT_GE(under, 0);
    EXPECT_EQ(list->currentRow(), under);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->row(list->selectedItems().front()), under);
}

// What looks selected is selected: at start-up no line is current, so none shows a highlight,
// until the operator picks one.
TEST_F(MainWindowTest, NoLineIsCurrentUntilTheOperatorSelectsOne)
{
    const auto window = startUp();
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QListWidget* list = window->dataList();
    // Checked after focus has arrived, because a Qt item view can make an item current when it
    // first gains focus. Checking earlier could miss that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 2000));
    QApplication::processEvents();
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_TRUE(list->selectedItems().isEmpty());

    QTest::keyClick(list, Qt::Key_Down);  // the first key selects line 01
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->item(0)->isSelected());
}

TEST_F(MainWindowTest, EscDoesNothingAndEnterEditsOnlyASelectedLine)
{
    const auto window = startUp();
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // Sent to the list and to the window separately, so that neither one's handling of the key can
    // close the window.
    QTest::keyClick(window->dataList(), Qt::Key_Escape);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());

    QWidget* opened = nullptr;
    // A zero timer fires in whichever event loop runs next: the nested one if Enter opens an
    // editor, or processEvents below if it does not. An editor is rejected at once, since
    // otherwise keyClick would not return. Afterwards the pointer is only compared with null, as
    // the dialog may be gone by then.
    QTimer::singleShot(0, [&] {
        opened = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QDialog*>(opened)) dialog->reject();
    });
    window->dataList()->clearSelection();
    QTest::keyClick(window->dataList(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(opened, nullptr);

    // Making row 16 current also selects it, so the same key now opens the pulses editor.
    // Cancelling it must leave the document unmodified.
    window->dataList()->setCurrentRow(16);
    ModalScript script(5000);
    script.cancel("Количество импульсов на 1 км");
    QTest::keyClick(window->dataList(), Qt::Key_Return);
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(documentState.modified);

    // The hidden button 1 is the same OK command.
    ModalScript again(5000);
    again.cancel("Количество импульсов на 1 км");
    window->findChild<QAbstractButton*>(controlName(MainWindowControl::OK))->click();
    EXPECT_TRUE(again.finished());
}

TEST_F(MainWindowTest, EnterPressesTheFocusedButtonAndNoButtonIsTheDefault)
{
    const auto window = startUp();
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Enter has to press the button that has focus; a default button could take the key in its
    // place, so none may be one.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
    EXPECT_EQ(testing::unnamedControls(window.get()), std::vector<std::string>{});
    EXPECT_EQ(window->dataList()->objectName(), controlName(MainWindowControl::DATA_LIST));

    window->button(MainWindowControl::PORT)->setFocus();
    ModalScript script(5000);
    script.cancel("COM-порт");
    QTest::keyClick(window->button(MainWindowControl::PORT), Qt::Key_Return);
    EXPECT_TRUE(script.finished());
}

TEST_F(MainWindowTest, DoubleClickEditsTheLineAndTheTitleShowsTheModification)
{
    const auto window = startUp();
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QListWidget* list = window->dataList();
    // visualItemRect answers in viewport coordinates, so the mouse events go to the viewport and
    // not to the list widget.
    const QRect row = list->visualItemRect(list->item(0));
    ModalScript script(5000);
    script.on(ModalScript::titled("Клише: строка 1"),
              [](QWidget* w) { ModalScript::clickButton(w, controlName(DialogButton::OK)); });
    // A real double click begins with a single one, which selects the line; the second event then
    // edits it. OK is pressed with the text unchanged, and that alone marks the document as
    // modified.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(documentState.modified);
    EXPECT_EQ(title(*window), QStringLiteral("Таксометр \"Ловента-7Н\" (*)-(COM1)      ver2.0"));
    EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(MainWindowTest, OpenAndSaveCommandsLoadWriteAndRetitle)
{
    const auto window = startUp();
    ASSERT_TRUE(window);
    const std::string opened = folder.file("a.dRk");
    test::writeBytes(opened, WORKING_FILE);

    ModalScript openScript(5000);
    openScript.on(isFileDialog, [&](QWidget* w) { testing::enterFileName(static_cast<QFileDialog*>(w), opened); });
    window->button(MainWindowControl::OPEN_FILE)->click();
    EXPECT_TRUE(openScript.finished());
    EXPECT_EQ(window->dataList()->item(0)->text(), firstLineOfWorkingFile());
    EXPECT_EQ(title(*window).toStdString(), "Таксометр \"Ловента-7Н\" (" + opened + ")-(COM1)      ver2.0");

    const std::string saved = folder.file("b.dRk");
    documentState.modified = true;
    ModalScript saveScript(5000);
    saveScript.on(isFileDialog, [&](QWidget* w) { testing::enterFileName(static_cast<QFileDialog*>(w), saved); });
    window->button(MainWindowControl::SAVE_FILE)->click();
    EXPECT_TRUE(saveScript.finished());
    EXPECT_NE(test::readBytes(saved).find("PULS=1000"), std::string::npos);
    EXPECT_FALSE(documentState.modified);
    EXPECT_EQ(title(*window).toStdString(), "Таксометр \"Ловента-7Н\" (" + saved + ")-(COM1)      ver2.0");
}

// The document keeps its name: the title goes on naming the file the block came from.
TEST_F(MainWindowTest, ASaveThatCannotWriteIsReportedAndLeavesTheNameAndTheModification)
{
    const auto window = startUp();
    ASSERT_TRUE(window);
    documentState = {folder.file("a.dRk"), true};
    window->updateTitle();
    const QString before = title(*window);
    const std::string nowhere = folder.file("missing/c.dRk");
    ModalScript script(5000);
    script.on(isFileDialog, [&](QWidget* w) { testing::enterFileName(static_cast<QFileDialog*>(w), nowhere); });
    script.message();
    window->button(MainWindowControl::SAVE_FILE)->click();
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, saveFailedText(nowhere, {.failure = SaveFailure::NO_FOLDER, .detail = {}, .link = {}}));
    EXPECT_EQ(script.messages[0].caption, "Ошибка");
    EXPECT_EQ(documentState.fileName, folder.file("a.dRk"));
    EXPECT_TRUE(documentState.modified);
    EXPECT_EQ(title(*window), before);
}

TEST_F(MainWindowTest, TheCloseBoxClosesThePortAndSavesTheWorkingFile)
{
    const auto window = startUp();
    ASSERT_TRUE(window);
    // Set straight in the record, without touching the modified flag, so finding 777 in the file
    // shows that closing saves even when no edit was noted.
    deviceData.pulsesPerKm = 777;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(test::readBytes(folder.workingFile()).find("PULS=777"), std::string::npos);
    EXPECT_FALSE(line.openDevice);
}

// The block is not lost: a rescue copy holds it, and the box names the file, the reason and the
// copy; the program then ends with a status that says the working file was not written.
TEST_F(MainWindowTest, AWorkingFileThatCannotBeWrittenAtExitIsReportedAndRescued)
{
    folder.working.startupDirectory = folder.file("missing");  // the load finds no file: defaults, no message
    const auto window = startUp();
    ASSERT_TRUE(window);
    EXPECT_TRUE(messages.empty());
    deviceData.pulsesPerKm = 750;
    window->show();
    ModalScript script(5000);
    script.message();
    window->close();
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(script.messages.size(), 1u);
    const std::string& text = script.messages[0].text;
    const std::string rescued = "\nДанные сохранены в файле\n«" + displayPath(test::utf8(folder.rescueFolder()));
    EXPECT_TRUE(text.starts_with(
        saveFailedText(workingFilePath(folder.working), {.failure = SaveFailure::NO_FOLDER, .detail = {}, .link = {}}) +
        rescued))
        << text;
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder.rescueFolder()), {}), 1);
    const auto copy = *std::filesystem::directory_iterator(folder.rescueFolder());
    EXPECT_NE(test::readBytes(test::utf8(copy.path())).find("PULS=750"), std::string::npos);
    EXPECT_EQ(window->exitStatus(), 1);
}

}  // namespace
}  // namespace taxi
