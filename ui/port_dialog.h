// The port dialog "COM-порт": probes COM8 down to COM1, proposes a port, and leaves
// the choice in the port number it is given.
#pragma once

class QWidget;

namespace taxi {

struct SerialLine;

// The dialog's own controls besides OK and Cancel: the radio buttons of COM1..COM8, numbered
// one after another from COM1's.
enum class PortDialogControl : int {
    COM1_BUTTON = 1014,
};

// The radio button of COMn.
constexpr PortDialogControl portButton(int n)
{
    return PortDialogControl(static_cast<int>(PortDialogControl::COM1_BUTTON) + n - 1);
}

// Runs the dialog modally (owner may be null: at start-up and from the port button it has none)
// on portNumber, probing the ports of line: the probe may change it whatever the end (a port that
// no longer opens is cleared, and an empty choice becomes the lowest port that opens), and OK
// sets it to the checked port. Returns the chosen port number, or 0.
int runPortDialog(QWidget* owner, SerialLine& line, int& portNumber);

}  // namespace taxi
