// The editors of the header lines, the switch-on times and the whole numbers, on the one-field
// template. Each is given the block and the list line it edits, and gives back the block as OK
// confirmed it; the caller decides where the block is kept.
#pragma once

#include <optional>

#include "data/device_data.h"

class QWidget;

namespace taxi {

// Each runs modally over owner with the value behind list line `line` of block in its field,
// with the caption, limits and bounds of the line's row in BLOCK_FIELDS. After OK: block with
// the confirmed value stored; after Cancel: nothing. The tariff editor (ui/tariff_editor.h) has
// the same form, so the list opens any editor alike.
std::optional<DeviceData> runHeaderLineEditor(QWidget* owner, const DeviceData& block, int line);    // a header line
std::optional<DeviceData> runSwitchOnTimeEditor(QWidget* owner, const DeviceData& block, int line);  // a switch-on time
std::optional<DeviceData> runNumberEditor(QWidget* owner, const DeviceData& block, int line);        // a whole number

}  // namespace taxi
