// What every window's controls share: the OK and Cancel buttons, numbered alike in all the
// dialogs; a control's object name, which is its identifier in decimal; and the one way every
// control is made, with that name, its accessible name and its place in dialog units. The names
// are how the windows are driven and looked at from outside, so they never change.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <type_traits>

#include "ui/dialog_units.h"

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

// Makes the controls of one window, laid out in the dialog units of the window's font (set the
// font first). Each control gets its identifier as its object name, the name a screen reader
// announces (none when the name is empty) and its place; a place is x, y, width and height in
// dialog units.
class DialogControls {
public:
    explicit DialogControls(QWidget* window);

    const DialogUnits& units() const { return units_; }

    // A control made by the caller, named and placed.
    template <typename Widget, typename Id>
    requires std::is_enum_v<Id> Widget* add(Widget* control, Id id, const QString& name, QRect place) const
    {
        nameAndPlace(control, controlName(id), name, place);
        return control;
    }
    // The same without an identifier: a frame or a label nobody looks for.
    template <typename Widget>
    Widget* add(Widget* control, const QString& name, QRect place) const
    {
        nameAndPlace(control, QString(), name, place);
        return control;
    }

    template <typename Id>
    requires std::is_enum_v<Id> QPushButton* button(Id id, const QString& text, QRect place) const
    {
        return add(newButton(text), id, text, place);
    }
    template <typename Id>
    requires std::is_enum_v<Id> QLineEdit* field(Id id, const QString& name, QRect place) const
    {
        return add(newField(), id, name, place);
    }
    template <typename Id>
    requires std::is_enum_v<Id> QLabel* label(Id id, const QString& text, QRect place) const
    {
        return add(newLabel(text), id, text, place);
    }
    QLabel* label(const QString& text, QRect place) const { return add(newLabel(text), text, place); }

    QWidget* window() const { return window_; }

private:
    void nameAndPlace(QWidget* control, const QString& objectName, const QString& name, QRect place) const;
    QPushButton* newButton(const QString& text) const { return new QPushButton(text, window_); }
    QLineEdit* newField() const { return new QLineEdit(window_); }
    QLabel* newLabel(const QString& text) const { return new QLabel(text, window_); }

    QWidget* window_;
    DialogUnits units_;
};

}  // namespace taxi
