/*
 * Shows a modal message box with a single OK button and returns once the operator has closed it.
 * The public functions differ only in the icon they hand to showBox.
 */
#include "ui/message_boxes.h"

#include <QMessageBox>

namespace taxi {

namespace {

void showBox(QWidget* owner, QMessageBox::Icon icon, const std::string& text, const std::string& caption)
{
    // QMessageBox takes the caption before the text, the reverse of showBox's own parameters;
    // swapping the two would still compile.
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

}  // namespace

void showErrorBox(QWidget* owner, const std::string& text, const std::string& caption)
{
    showBox(owner, QMessageBox::Critical, text, caption);
}

void showWarningBox(QWidget* owner, const std::string& text, const std::string& caption)
{
    showBox(owner, QMessageBox::Warning, text, caption);
}

void showPlainBox(QWidget* owner, const std::string& text, const std::string& caption)
{
    showBox(owner, QMessageBox::NoIcon, text, caption);
}

}  // namespace taxi
