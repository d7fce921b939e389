// The data list: the main window's DataList control, the list lines of a block, and the edit
// of one line.
#pragma once

#include <functional>

#include "data/device_data.h"

class QListWidget;
class QWidget;

namespace taxi {

// A list kept sorted by text (every line begins with its own two-digit number, so line i
// stays at row i), with a vertical scroll bar always shown and none across: text past the
// right edge is cut, as on the operator's screen.
QListWidget* createDataList(QWidget* parent);

// The list's font: the platform's fixed-pitch font, so the list's columns line up.
void setDataListFont(QListWidget& list);

// Empties the list and adds the lines of block, each at its sorted place.
void fillDataList(QListWidget& list, const DeviceData& block);

// What the edit of a line works on: the block the list shows, its document, and the index of
// the line being edited (negative when the list had no selection).
struct LineEditRecords {
    DeviceData& block;
    DocumentState& document;
    int& selectedLine;
};

// Opens the editor of the selected line over owner; on OK the block takes the confirmed value,
// the line is rebuilt in its place and selected again, the document is marked modified and
// updateTitle runs. Does nothing when no line is selected.
void editSelectedLine(QListWidget& list, QWidget* owner, const LineEditRecords& records,
                      const std::function<void()>& updateTitle);

}  // namespace taxi
