// Helpers for the widget tests: typing as the operator does, and readable QStrings in
// failure messages.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include <ostream>
#include <string>
#include <vector>

#include "ui/dialog_controls.h"

// Found by GoogleTest through argument-dependent lookup: failures show the text, not its bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace taxi::testing {

// The control of window whose identifier is id, of the kind asked; null when there is none.
template <typename Widget, typename Id>
Widget* controlOf(QWidget* window, Id id)
{
    return window->findChild<Widget*>(controlName(id));
}

// One key event per character; QTest::keyClicks takes only Latin-1 characters, and the
// program's texts are Cyrillic.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        const bool latin = c.unicode() < 0x80;
        const Qt::Key key = latin ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}

// Problems found in a window: controls without a numeric identifier or without a name.
inline std::vector<std::string> unnamedControls(QWidget* window)
{
    std::vector<std::string> problems;
    const auto check = [&](QWidget* control, const QString& text) {
        if (control->isHidden()) return;
        bool numeric = false;
        control->objectName().toInt(&numeric);
        if (!numeric) problems.push_back("no identifier: " + text.toStdString());
        if (control->accessibleName().isEmpty()) problems.push_back("no name: " + control->objectName().toStdString());
        if (!text.isEmpty() && control->accessibleName() != text)
            problems.push_back(control->objectName().toStdString() + " is named " +
                               control->accessibleName().toStdString() + ", shows " + text.toStdString());
    };
    for (auto* button : window->findChildren<QAbstractButton*>()) check(button, button->text());
    for (auto* field : window->findChildren<QLineEdit*>()) check(field, QString());
    return problems;
}

}  // namespace taxi::testing
