// The controls of the main window by their identifiers; each identifier is also the control's
// object name, which is how the window is driven and looked at from outside.
#pragma once

namespace taxi {

enum class MainWindowControl : int {
    OK = 1,  // never drawn: a click on it, or Enter on the list, is the OK command
    READ = 1002,
    WRITE = 1003,
    OPEN_FILE = 1004,
    SAVE_FILE = 1005,
    PORT = 1006,
    DATA_LIST = 1007,
    DATE_TIME = 1008,
    TAXIMETER_PASSWORD = 1009,
    SHIFT_PASSWORD = 1010,
    ADMIN_PASSWORD = 1011,
    LINK_TEST = 1012,
};

inline constexpr int controlId(MainWindowControl control) { return static_cast<int>(control); }

// The two rows of buttons: the top row never moves, the bottom row follows the window's foot.
enum class ButtonRow { TOP, BOTTOM };

// A button of the main window: its control, its text and its place in dialog units.
struct ButtonPlace {
    MainWindowControl control;
    const char* text;
    ButtonRow row;
    int x, y, width, height;
};

}  // namespace taxi
