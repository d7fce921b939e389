// Helpers for the widget tests: typing as the operator does, and readable QStrings in
// failure messages.
#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

#include <ostream>

// Found by GoogleTest through argument-dependent lookup: failures show the text, not its bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace taxi::testing {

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

}  // namespace taxi::testing
