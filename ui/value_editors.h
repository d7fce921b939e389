// The editors of the header lines, the switch-on times and the pulse count, on the one-field
// template. Each edits the value behind list line selectedLine in deviceData, in place.
#pragma once

class QWidget;

namespace taxi {

// Each runs modally over owner and returns 1 after OK (value stored), 0 after Cancel.
int runHeaderLineEditor(QWidget* owner);    // selectedLine 0..4
int runSwitchOnTimeEditor(QWidget* owner);  // selectedLine 14, 15
int runPulsesEditor(QWidget* owner);        // selectedLine 16

}  // namespace taxi
