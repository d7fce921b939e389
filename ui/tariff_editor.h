// The tariff editor: the four amounts of one tariff, in kopecks.
#pragma once

#include <optional>

#include "data/device_data.h"

class QWidget;

namespace taxi {

// Edits the tariff behind list line `line` (5..13) of block modally over owner. After OK: block
// with the four amounts stored as typed, bit for bit, with no check; after Cancel: nothing.
std::optional<DeviceData> runTariffEditor(QWidget* owner, const DeviceData& block, int line);

}  // namespace taxi
