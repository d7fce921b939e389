// Drives a file dialog as the operator does: waits until it is up with the name field in focus,
// types the name over the one proposed and presses Enter.
//
// Setting the name with QFileDialog::selectFile instead races the dialog's own start: once the
// name field has the focus, the dialog leaves its text alone (it is the operator's typing), so
// a call made just after the window came up changed nothing and the proposed name was saved.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/widget_testing.h"

namespace taxi::testing {

inline QLineEdit* fileNameField(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Waits for the state the operator starts from: the dialog active, its name field focused.
inline bool waitUntilReadyForTyping(QFileDialog* dialog)
{
    QLineEdit* field = fileNameField(dialog);
    return field && QTest::qWaitFor([&] { return dialog->isActiveWindow() && field->hasFocus(); }, 5000);
}

// Presses Enter in the ready dialog's name field, first typing name over the one proposed
// when it is given (a bare name or a full path).
inline void enterFileName(QFileDialog* dialog, const std::optional<std::string>& name = std::nullopt)
{
    if (!waitUntilReadyForTyping(dialog)) {
        ADD_FAILURE() << "the file dialog's name field never had the focus";
        dialog->reject();
        return;
    }
    QLineEdit* field = fileNameField(dialog);
    if (name) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        typeText(field, QString::fromStdString(*name));
    }
    QTest::keyClick(field, Qt::Key_Return);
}

}  // namespace taxi::testing
