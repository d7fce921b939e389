// What every window's control identifiers share: the OK and Cancel buttons, numbered alike in
// all the dialogs, and a control's object name, which is its identifier in decimal. The names
// are how the windows are driven and looked at from outside, so they never change.
#pragma once

#include <QString>

#include <type_traits>

namespace taxi {

enum class DialogButton : int {
    OK = 1,
    CANCEL = 2,
};

// A control's identifier: the value of its enum, whichever window's enum it is.
template <typename Control>
requires std::is_enum_v<Control>
constexpr int controlId(Control control) { return static_cast<int>(control); }

template <typename Control>
requires std::is_enum_v<Control> QString controlName(Control control) { return QString::number(controlId(control)); }

}  // namespace taxi
