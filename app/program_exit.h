// The one way out of the program, whatever asked for it: the close box, a signal, the end of
// the session.
#pragma once

#include <chrono>

namespace taxi {

// Ends the program as the close box does, from wherever it stands, when nobody may be at the
// screen to answer (a signal, the end of the session). Every dialog on screen ends as on Cancel,
// the top one first, so that an exchange or a link test ends with its port closed; then the main
// window closes, which saves the working file, showing no box: a save that fails says so on
// standard error and in the exit status, and the block goes to a rescue copy. Dialogs that open on
// the way out (the message of a cancelled date and time command) end the same way, so nothing
// waits for an answer that will not come. Safe to call again.
void endProgramAsAtCloseBox();

// Whether the program is ending that way: from then on no box is shown.
bool endingUnattended();

// How long the exit save waits for another saver of the working file's folder: less when the
// program is ending that way, so that with the rescue copy after it the program has ended well
// within two seconds of the request.
std::chrono::milliseconds exitSaveLockPatience();

}  // namespace taxi
