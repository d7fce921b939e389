// The port dialog "COM-порт": probes COM8 down to COM1, proposes a port, and leaves
// the choice in portNumber.
#pragma once

class QWidget;

namespace taxi {

// Runs the dialog modally (owner may be null: at start-up and from the port button it has none).
// Returns the chosen port number, or 0.
int runPortDialog(QWidget* owner);

}  // namespace taxi
