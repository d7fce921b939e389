// The data list: the main window's DataList control, the 17 lines of deviceData, and the edit
// of one line.
#pragma once

#include <functional>

class QListWidget;
class QWidget;

namespace taxi {

// A list kept sorted by text (every line begins with its own two-digit number, so line i
// stays at row i), with a vertical scroll bar always shown and none across: text past the
// right edge is cut, as on the operator's screen.
QListWidget* createDataList(QWidget* parent);

// The list's font: the platform's fixed-pitch font, so the list's columns line up.
void setDataListFont(QListWidget& list);

// Empties the list and adds the lines of deviceData, each at its sorted place.
void fillDataList(QListWidget& list);

// Opens the editor of the selected line over owner; on OK the line is rebuilt in its place
// and selected again, the document is marked modified and updateTitle runs. Does nothing
// when no line is selected.
void editSelectedLine(QListWidget& list, QWidget* owner, const std::function<void()>& updateTitle);

}  // namespace taxi
