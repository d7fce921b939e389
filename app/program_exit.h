// The one way out of the program, whatever asked for it: the close box, a signal, the end of
// the session.
#pragma once

namespace taxi {

// Ends the program as the close box does, from wherever it stands. Every dialog on screen ends
// as on Cancel, the top one first, so that an exchange or a link test ends with its port closed;
// then the main window closes, which saves the working file. Dialogs that open on the way out
// (the message of a cancelled date and time command, of a failed save) end the same way, so
// nothing waits for an answer that will not come. Safe to call again.
void endProgramAsAtCloseBox();

}  // namespace taxi
