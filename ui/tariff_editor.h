// The tariff editor: the four amounts of one tariff, in kopecks.
#pragma once

#include <cstddef>
#include <optional>

#include "data/device_data.h"

class QWidget;

namespace taxi {

// The editor's own controls besides OK and Cancel: one field for each amount of the tariff,
// numbered one after another in the order of TARIFF_AMOUNTS.
enum class TariffEditorControl : int {
    FIRST_AMOUNT_FIELD = 1009,
};

// The field of amount i of TARIFF_AMOUNTS.
constexpr TariffEditorControl amountField(std::size_t i)
{
    return TariffEditorControl(static_cast<int>(TariffEditorControl::FIRST_AMOUNT_FIELD) + static_cast<int>(i));
}

// Edits the tariff behind list line `line` (5..13) of block modally over owner. After OK: block
// with the four amounts stored as typed, bit for bit, with no check; after Cancel: nothing.
std::optional<DeviceData> runTariffEditor(QWidget* owner, const DeviceData& block, int line);

}  // namespace taxi
