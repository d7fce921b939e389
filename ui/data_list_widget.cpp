#include "ui/data_list_widget.h"

#include <QFontDatabase>
#include <QListWidget>

#include "data/data_list.h"
#include "data/main_window_controls.h"
#include "ui/dialog_controls.h"
#include "ui/tariff_editor.h"
#include "ui/value_editors.h"
#include "ui/process_records.h"

namespace taxi {

namespace {

int selectedRow(const QListWidget& list)
{
    const QList<QListWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : list.row(selected.front());
}

int runEditorForLine(int index, QWidget* owner)
{
    switch (editorForLine(index)) {
    case LineEditor::HEADER_LINE: return runHeaderLineEditor(owner);
    case LineEditor::TARIFF: return runTariffEditor(owner);
    case LineEditor::SWITCH_ON_TIME: return runSwitchOnTimeEditor(owner);
    case LineEditor::PULSES: return runPulsesEditor(owner);
    }
    return 0;
}

// Adds line index, built from deviceData, at its sorted place. False (nothing added) past line 16.
bool addDataListLine(QListWidget& list, int index)
{
    const std::optional<std::string> text = dataListLineText(deviceData, index);
    if (!text) return false;
    list.addItem(QString::fromStdString(*text));
    return true;
}

}  // namespace

QListWidget* createDataList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(controlName(MainWindowControl::DATA_LIST));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(true);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
    list->setUniformItemSizes(true);
    list->setWordWrap(false);
    return list;
}

void setDataListFont(QListWidget& list) { list.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)); }

void fillDataList(QListWidget& list)
{
    list.clear();
    for (int index = 0; addDataListLine(list, index); ++index) {}
    // No current row until the operator selects a line. Told nothing, the list would make line
    // 01 current when it takes the focus, and its highlight looks like a selection that Enter
    // does not act on.
    list.setCurrentIndex(QModelIndex());
}

void editSelectedLine(QListWidget& list, QWidget* owner, const std::function<void()>& updateTitle)
{
    if (!beginLineEdit(selectedLine, selectedRow(list))) return;
    const int index = selectedLine;
    if (runEditorForLine(index, owner) == 0) return;
    delete list.takeItem(index);
    confirmLineEdit(documentState);
    updateTitle();
    addDataListLine(list, index);
    list.setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

}  // namespace taxi
