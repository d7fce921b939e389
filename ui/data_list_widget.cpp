#include "ui/data_list_widget.h"

#include <QFontDatabase>
#include <QListWidget>

#include "data/data_list.h"
#include "forms/main_window_controls.h"
#include "ui/dialog_controls.h"
#include "ui/tariff_editor.h"
#include "ui/value_editors.h"

namespace taxi {

namespace {

int selectedRow(const QListWidget& list)
{
    const QList<QListWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : list.row(selected.front());
}

std::optional<DeviceData> runEditorForLine(QWidget* owner, const DeviceData& block, int index)
{
    switch (editorForLine(index)) {
    case FieldKind::HEADER_LINE: return runHeaderLineEditor(owner, block, index);
    case FieldKind::TARIFF: return runTariffEditor(owner, block, index);
    case FieldKind::SWITCH_ON_TIME: return runSwitchOnTimeEditor(owner, block, index);
    case FieldKind::WHOLE_NUMBER: return runNumberEditor(owner, block, index);
    }
    return std::nullopt;
}

// Adds line index, built from block, at its sorted place. False (nothing added) past the last line.
bool addDataListLine(QListWidget& list, const DeviceData& block, int index)
{
    const std::optional<std::string> text = dataListLineText(block, index);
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

void fillDataList(QListWidget& list, const DeviceData& block)
{
    list.clear();
    for (int index = 0; addDataListLine(list, block, index); ++index) {}
    // No current row until the operator selects a line. Told nothing, the list would make line
    // 01 current when it takes the focus, and its highlight looks like a selection that Enter
    // does not act on.
    list.setCurrentIndex(QModelIndex());
}

void editSelectedLine(QListWidget& list, QWidget* owner, const LineEditRecords& records,
                      const std::function<void()>& updateTitle)
{
    if (!beginLineEdit(records.selectedLine, selectedRow(list))) return;
    const int index = records.selectedLine;
    const std::optional<DeviceData> edited = runEditorForLine(owner, records.block, index);
    if (!edited) return;
    records.block = *edited;
    delete list.takeItem(index);
    confirmLineEdit(records.document);
    updateTitle();
    addDataListLine(list, records.block, index);
    list.setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

}  // namespace taxi
