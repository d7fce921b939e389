// The parts of the window host that every window of the link fills the same way:
// its message boxes, its port dialog, its ending, its timer and the pauses.
#pragma once

#include "link/window_host.h"

class QDialog;
class QTimer;

namespace taxi {

// A host whose message boxes and port dialog are owned by dialog (the port dialog choosing into
// portNumber), whose ending stops timer and ends dialog with the result, and whose pauses are
// real sleeps. The caption, progress, indicator
// and status callbacks do nothing until the window sets its own.
WindowHost dialogHost(QDialog* dialog, QTimer* timer, int& portNumber);

}  // namespace taxi
