// The 17 lines of the data list and the state changes of editing one of them.
// The list widget calls these; it holds no rule of its own.
#pragma once

#include <optional>
#include <string>

#include "data/device_data.h"

namespace taxi {

inline constexpr int DATA_LINE_COUNT = 17;

// Where each kind of value starts in the list: the header lines from 0, then the tariffs,
// the switch-on times and the pulse count.
inline constexpr int FIRST_TARIFF_LINE = HEADER_LINE_COUNT;
inline constexpr int FIRST_TIME_LINE = FIRST_TARIFF_LINE + TARIFF_COUNT;
inline constexpr int PULSES_LINE = FIRST_TIME_LINE + SWITCH_ON_TIME_COUNT;
static_assert(PULSES_LINE + 1 == DATA_LINE_COUNT);

// The text of line index as the list shows it (UTF-8); nothing for an index outside 0..16.
std::optional<std::string> dataListLineText(const DeviceData& block, int index);

// The same line's value without its number in front ("Импульсов на км: 1000"); index 0..16.
std::string dataListValueText(const DeviceData& block, int index);

enum class LineEditor { HEADER_LINE, TARIFF, SWITCH_ON_TIME, PULSES };

// Which editor edits line index (0..16).
LineEditor editorForLine(int index);

// The start of an edit: stores the list's selection in selectedLine (the index of the line
// being edited, negative when the list had no selection).
// Returns false (and nothing is to be opened) when there is no selection.
bool beginLineEdit(int& selectedLine, int selectedPosition);

// An editor confirmed with OK, whether or not a value changed: the document is modified.
void confirmLineEdit(DocumentState& document);

}  // namespace taxi
