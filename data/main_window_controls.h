// The controls of the main window by their identifiers; each identifier is also the control's
// object name, which is how the window is driven and looked at from outside.
#pragma once

namespace taxi {

enum class MainWindowControl : int {
    Ok = 1,  // never drawn: a click on it, or Enter on the list, is the OK command
    Read = 1002,
    Write = 1003,
    OpenFile = 1004,
    SaveFile = 1005,
    Port = 1006,
    DataList = 1007,
    DateTime = 1008,
    TaximeterPassword = 1009,
    ShiftPassword = 1010,
    AdminPassword = 1011,
    LinkTest = 1012,
};

inline constexpr int controlId(MainWindowControl control) { return static_cast<int>(control); }

}  // namespace taxi
