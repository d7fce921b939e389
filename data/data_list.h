// The 17 lines of the data list and the state changes of editing one of them.
// The list widget calls these; it holds no rule of its own.
#pragma once

#include <optional>
#include <string>

namespace taxi {

inline constexpr int DATA_LINE_COUNT = 17;

// Index of the line being edited; negative when the list had no selection.
extern int selectedLine;

struct DeviceData;

// The text of line index as the list shows it (UTF-8); nothing for an index outside 0..16.
std::optional<std::string> dataListLineText(int index);  // of deviceData
std::optional<std::string> dataListLineText(const DeviceData& block, int index);

enum class LineEditor { HeaderLine, Tariff, SwitchOnTime, Pulses };

// Which editor edits line index (0..16).
LineEditor editorForLine(int index);

// The start of an edit: stores the list's selection in selectedLine.
// Returns false (and nothing is to be opened) when there is no selection.
bool beginLineEdit(int selectedPosition);

// An editor confirmed with OK, whether or not a value changed: the document is modified.
void confirmLineEdit();

}  // namespace taxi
