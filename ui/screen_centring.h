// Windows whose templates centre them on the screen: each is centred, whenever it is shown, on
// the work area of the screen its owner is on, or of the primary screen when it has no owner.
// Left to itself Qt would centre a dialog over its owner, and an ownerless one on whichever
// screen the mouse is on.
#pragma once

class QWidget;

namespace taxi {

// From now on window is centred that way each time it is shown.
void centreOnScreenWhenShown(QWidget* window);

}  // namespace taxi
