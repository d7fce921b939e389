// The tariff editor: the four amounts of one tariff, in kopecks.
#pragma once

class QWidget;

namespace taxi {

// Edits tariff selectedLine - 5 (list lines 5..13) modally over owner. Returns 1 after OK
// (the four amounts stored as typed, bit for bit, with no check), 0 after Cancel.
int runTariffEditor(QWidget* owner);

}  // namespace taxi
