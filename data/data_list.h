// The lines of the data list, one for each entry of the rows of BLOCK_FIELDS, and the state
// changes of editing one of them. The list widget calls these; it holds no rule of its own.
#pragma once

#include <optional>
#include <string>

#include "data/block_fields.h"
#include "data/device_data.h"

namespace taxi {

// The text of line index as the list shows it (UTF-8); nothing for an index outside
// 0..DATA_LINE_COUNT - 1.
std::optional<std::string> dataListLineText(const DeviceData& block, int index);

// The same line's value without its number in front ("Импульсов на км: 1000"); a line of the list.
std::string dataListValueText(const DeviceData& block, int index);

// Which editor edits line index (a line of the list): the one of its row's kind.
FieldKind editorForLine(int index);

// The start of an edit: stores the list's selection in selectedLine (the index of the line
// being edited, negative when the list had no selection).
// Returns false (and nothing is to be opened) when there is no selection.
bool beginLineEdit(int& selectedLine, int selectedPosition);

// An editor confirmed with OK, whether or not a value changed: the document is modified.
void confirmLineEdit(DocumentState& document);

}  // namespace taxi
