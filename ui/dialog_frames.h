// The frames of the program's dialogs. Every dialog is of a fixed size: on Windows the
// fixed-size hint gives it a modal frame in place of a sizing border, and no maximise box;
// elsewhere its fixed size is enough.
#pragma once

#include <Qt>

namespace taxi {

// A modal frame with a caption, the system menu and the close box.
inline constexpr Qt::WindowFlags MODAL_FRAME = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// A modal frame with a caption bar only: no system menu, no close box.
inline constexpr Qt::WindowFlags CAPTION_ONLY_FRAME =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;

}  // namespace taxi
