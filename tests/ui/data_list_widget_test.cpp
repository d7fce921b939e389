/*
 * Checks the main window's data list as a real widget: how it is filled from a DeviceData block
 * and how the selected line is edited through a modal editor. The fixture builds and fills a list
 * before each test and owns the records an edit may change. A test that expects an editor scripts
 * the dialog first and then calls editSelectedLine, which does not return while the editor is
 * open. The title callback merely counts, so a test can tell whether a change was reported.
 */
#include "ui/data_list_widget.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "data/data_list.h"
#include "data/device_data.h"
#include "tests/support/modal_script.h"
#include "tests/support/widget_testing.h"
#include "forms/main_window_controls.h"
#include "ui/tariff_editor.h"

namespace taxi {
namespace {

using testing::ModalScript;

class DataListWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = createDataList(nullptr);
        fillDataList(*list, deviceData);
    }
    // The list is created without a parent, so no other widget deletes it.
    void TearDown() override { delete list; }

    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }

    DeviceData deviceData{};
    DocumentState documentState;
    int selectedLine = 0;
    // Built from the three members above, which must therefore stay declared before it.
    LineEditRecords records{deviceData, documentState, selectedLine};
    QListWidget* list = nullptr;
    int titleUpdates = 0;
    std::function<void()> updateTitle = [this] { ++titleUpdates; };
};

TEST_F(DataListWidget, HoldsTheSeventeenLinesInIndexOrder)
{
    ASSERT_EQ(list->count(), 17);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(list->item(i)->text().toStdString(), *dataListLineText(deviceData, i)) << i;
    EXPECT_EQ(list->objectName(), controlName(MainWindowControl::DATA_LIST));
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    fillDataList(*list, deviceData);  // a refill replaces, never adds
    EXPECT_EQ(list->count(), 17);
}

TEST_F(DataListWidget, ConfirmedEditRebuildsTheLineInPlaceAndSelectsIt)
{
    list->setCurrentRow(8);  // tariff 4
    ModalScript script(5000);
    script.on(ModalScript::titled("Тариф 4 (специальный)"), [](QWidget* w) {
        // Amounts are typed in kopecks: 1050 is stored as it is and shown in the row as 10р50к.
        testing::controlOf<QLineEdit>(w, amountField(0))->setText(QStringLiteral("1050"));
        ModalScript::clickButton(w, controlName(DialogButton::OK));
    });
    editSelectedLine(*list, nullptr, records, updateTitle);
    EXPECT_TRUE(script.finished());
    // Row 8 less the five header lines gives index 3, the fourth tariff.
    EXPECT_EQ(deviceData.tariffs[3].MOV, 1050);
    ASSERT_EQ(list->count(), 17);
    EXPECT_EQ(list->item(8)->text().toStdString(), *dataListLineText(deviceData, 8));
    EXPECT_TRUE(list->item(8)->text().contains(QStringLiteral("10р50к")));
    // Exactly one selected item, and it is the one now standing in row 8.
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->item(8)});
    EXPECT_TRUE(documentState.modified);
    EXPECT_EQ(titleUpdates, 1);
}

TEST_F(DataListWidget, CancelledEditChangesNothing)
{
    list->setCurrentRow(16);
    const QStringList before = rows();
    ModalScript script(5000);
    script.cancel("Количество импульсов на 1 км");
    editSelectedLine(*list, nullptr, records, updateTitle);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(documentState.modified);
    EXPECT_EQ(titleUpdates, 0);
}

TEST_F(DataListWidget, NoSelectionOpensNoEditor)
{
    list->clearSelection();
    QWidget* opened = nullptr;
    // The timer fires inside the first event loop that runs. If an editor opened, that would be
    // its modal loop, and the editor would be noted and rejected, so the test cannot hang on it.
    QTimer::singleShot(0, [&] {
        opened = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QDialog*>(opened)) dialog->reject();
    });
    editSelectedLine(*list, nullptr, records, updateTitle);
    // With no editor there was no loop to fire the timer; it fires here and finds no modal widget.
    QApplication::processEvents();
    EXPECT_EQ(opened, nullptr);
    // The number starts at 0, so a negative one shows that the call itself recorded the missing
    // selection.
    EXPECT_LT(selectedLine, 0);
    EXPECT_FALSE(documentState.modified);
}

}  // namespace
}  // namespace taxi
